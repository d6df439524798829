#pragma once
// A loader that keeps every image another loader produced, by path and
// requested format, and hands the same image out again. Logs on "ImageDebug".

#include "zq/image/Loader.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zq::image {

struct CacheKey {
    std::string path;
    std::int32_t pixelFormat;
    std::int32_t extraFormat;

    bool operator==(const CacheKey&) const = default;
};

// h = h * 9 + byte over the path, then 4 * pixelFormat + extraFormat + h (32-bit, wrapping).
std::uint32_t cacheKeyHash(const CacheKey& key);

class CachedLoader : public Loader {
public:
    explicit CachedLoader(std::shared_ptr<Loader> wrapped);

    void setFileSystem(std::shared_ptr<FileSystem> fileSystem) override;
    // Without a request the image is loaded, and kept, as RGBA.
    std::shared_ptr<Image> load(const std::string& path, std::optional<FormatRequest> request = std::nullopt) override;

private:
    struct KeyHash {
        std::size_t operator()(const CacheKey& key) const { return cacheKeyHash(key); }
    };
    std::shared_ptr<Loader> wrapped_;
    std::unordered_map<CacheKey, std::shared_ptr<Image>, KeyHash> cache_;
};

// Names the "ImageDebug" channel (once).
void initCachedLoader();

} // namespace zq::image
