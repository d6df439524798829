/*
 * Puts a cache in front of another loader, keyed by path and requested formats. A hit returns the
 * stored image without reaching the wrapped loader; a miss loads through it and stores the result.
 */
#include "zq/image/CachedLoader.hpp"

#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"

namespace zq::image {

// Path "ab" with pixelFormat 1 and extraFormat 2 gives h = 97 * 9 + 98 = 971, then 4 + 2 + 971 =
// 977. Long paths wrap modulo 2^32, and the unsigned char cast gives the same hash whether char is
// signed or not.
std::uint32_t cacheKeyHash(const CacheKey& key) {
    std::uint32_t h = 0;
    for (char c : key.path) h = h * 9 + static_cast<unsigned char>(c);
    return 4 * static_cast<std::uint32_t>(key.pixelFormat) + static_cast<std::uint32_t>(key.extraFormat) + h;
}

CachedLoader::CachedLoader(std::shared_ptr<Loader> wrapped) : wrapped_(std::move(wrapped)) {}

void CachedLoader::setFileSystem(std::shared_ptr<FileSystem> fileSystem) {
    wrapped_->setFileSystem(std::move(fileSystem));
}

std::shared_ptr<Image> CachedLoader::load(const std::string& path, std::optional<FormatRequest> request) {
    // No request means RGBA, both for the key and for the decode, so a
    // cached image always has the format of its key.
    FormatRequest wanted = request.value_or(FormatRequest{});
    CacheKey key{path, static_cast<std::int32_t>(wanted.pixelFormat), static_cast<std::int32_t>(wanted.extraFormat)};
    if (auto hit = cache_.find(key); hit != cache_.end()) {
        ImageLog::log(ImageDebugChannel::Debug4, "Giving {} from cache", [&] { return path; });
        return hit->second;
    }
    std::shared_ptr<Image> image = wrapped_->load(path, wanted);
    // A failed load is not cached, so the next request for the same key asks the wrapped loader
    // again.
    if (!image) {
        ImageLog::log(ImageDebugChannel::Warn, "Cannot find file: {} ", [&] { return path; });
        return nullptr;
    }
    cache_.emplace(std::move(key), image);
    ImageLog::log(ImageDebugChannel::Info, "{} loaded and cached", [&] { return path; });
    return image;
}

void initCachedLoader() {
    core::initModule("zq.image.CachedLoader", [] { ImageLog::initName(); });
}

} // namespace zq::image
