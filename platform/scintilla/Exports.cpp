// The library's exported entry points: the four extra ones through which
// the host fills its tables and creates native editors and surfaces, and
// the 155 editor entry points, of which those the host calls act on the
// editor and the others answer 0.

#include "platform/scintilla/Editor.hpp"

#include <type_traits>

// extern "C" keeps the symbol unmangled, so a lookup by plain name such as "Editor_Paint" works;
// default visibility exports it even in a build that hides symbols.
#define ZQ_SCILEXER_EXPORT extern "C" __attribute__((visibility("default")))

namespace scintilla {
namespace {

// A native surface: the host's surface object its callbacks get back.
struct NativeSurface {
    Word object;
};

enum class EntryId {
#define ZQ_SCILEXER_ENTRY_ID(Name, name, Result, Params, Args) Name,
    ZQ_VOM_EDITOR_ENTRIES(ZQ_SCILEXER_ENTRY_ID)
#undef ZQ_SCILEXER_ENTRY_ID
};

// Id picks the branch at compile time, and discarded branches are not instantiated, so a branch
// need only fit its own entry's argument list. That is why the wrapping lambdas must accept, and
// drop, arguments Editor has no use for.
template <EntryId Id, typename Result, typename... A>
Result dispatch(Word native, A... args) {
    auto* editor = reinterpret_cast<Editor*>(native);
    // A zero word yields 0, or nothing for void entries, and leaves outputs such as KeyDown's
    // *consumed unwritten.
    if (!editor) return Result();
    if constexpr (Id == EntryId::WndProc) {
        return editor->wndProc(args...);
    } else if constexpr (Id == EntryId::KeyDown) {
        return editor->keyDown(args...);
    } else if constexpr (Id == EntryId::AddCharUTF) {
        auto forward = [&](const char* text, unsigned length, bool) { editor->addCharUTF(text, length); };
        return forward(args...);
    } else if constexpr (Id == EntryId::ButtonDown) {
        auto forward = [&](int x, int y, unsigned, bool, bool, bool) { editor->buttonDown(x, y); };
        return forward(args...);
    } else if constexpr (Id == EntryId::ButtonUp) {
        return editor->buttonUp();
    } else if constexpr (Id == EntryId::Tick) {
        return editor->tick();
    } else if constexpr (Id == EntryId::SetFocusState) {
        return editor->setFocusState(args...);
    } else if constexpr (Id == EntryId::Paint) {
        auto forward = [&](Word surface, int left, int top, int right, int bottom) {
            auto* native = reinterpret_cast<NativeSurface*>(surface);
            // Unwraps the native surface to the host's own word, which the surface callbacks
            // expect; a null surface still paints, with object 0.
            editor->paint(native ? native->object : 0, VomRect{left, top, right, bottom});
        };
        return forward(args...);
    } else {
        ((void)args, ...);
        return Result();
    }
}

} // namespace
} // namespace scintilla

// The constructor only stores the word and makes no callback. The returned address is what the
// Editor_ entries take first.
ZQ_SCILEXER_EXPORT scintilla::Word ZQ_VOM_CALL createVomEditor(scintilla::Word object) {
    return reinterpret_cast<scintilla::Word>(new scintilla::Editor(object));
}

ZQ_SCILEXER_EXPORT scintilla::Word ZQ_VOM_CALL createVomSurface(scintilla::Word object) {
    return reinterpret_cast<scintilla::Word>(new scintilla::NativeSurface{object});
}

ZQ_SCILEXER_EXPORT scintilla::VomFuncs* ZQ_VOM_CALL getVomFuncsStruct() { return &scintilla::hostFuncs(); }

ZQ_SCILEXER_EXPORT scintilla::VomFactories* ZQ_VOM_CALL getVomFactoriesStruct() { return &scintilla::hostFactories(); }

// For KeyDown this defines Editor_KeyDown(Word object, int key, ...), calling
// dispatch<EntryId::KeyDown, int>(object, key, ...). Here object is the native editor, not the
// host's word.
#define ZQ_SCILEXER_DEFINE_ENTRY(Name, name, Result, Params, Args)                                                     \
    ZQ_SCILEXER_EXPORT Result ZQ_VOM_CALL Editor_##Name ZQ_VOM_WITH_OBJECT Params {                                    \
        return scintilla::dispatch<scintilla::EntryId::Name, Result> ZQ_VOM_PASS_OBJECT Args;                          \
    }
ZQ_VOM_EDITOR_ENTRIES(ZQ_SCILEXER_DEFINE_ENTRY)
#undef ZQ_SCILEXER_DEFINE_ENTRY
