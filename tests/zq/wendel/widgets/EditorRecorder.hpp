#pragma once
// Records what the binding sends to the editing library: while an
// EditorRecorder lives, every load of the library puts recorders in front
// of the entry points the text editor calls. Each forwards to the library,
// except "Editor_KeyDown" while `consume` is set, which then answers that
// instead. Messages keep the text of their text argument.

#include "zq/utils/Meta.hpp"
#include "zq/wendel/Scintilla.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zq::wendel::test {

struct SentMessage {
    unsigned message;
    Word wParam;
    Word lParam; // 0 for the text-taking messages (see text)
    std::string text;
    bool operator==(const SentMessage&) const = default;
};

class EditorRecorder {
public:
    EditorRecorder() {
        active() = this;
        scintillaLibraryPlace().interpose = [](ScintillaApi& api) {
            real() = api;
            api.wndProc = &wndProc;
            api.keyDown = &keyDown;
            api.addCharUTF = &addCharUTF;
            api.buttonDown = &buttonDown;
            api.buttonUp = &buttonUp;
            api.buttonMove = &buttonMove;
            api.setFocusState = &setFocusState;
            api.tick = &tick;
        };
    }
    ~EditorRecorder() {
        active() = nullptr;
        scintillaLibraryPlace().interpose = nullptr;
    }
    EditorRecorder(const EditorRecorder&) = delete;
    EditorRecorder& operator=(const EditorRecorder&) = delete;

    void clear() {
        messages.clear();
        calls.clear();
    }

    std::vector<SentMessage> messages;
    // "keyDown <key> <shift> <ctrl> <alt>", "addChar <hex byte>",
    // "buttonDown <x> <y> <ms>", "buttonUp <x> <y> <ms>", "move <x> <y>",
    // "focus <0|1>"; ticks are counted apart.
    std::vector<std::string> calls;
    int ticks = 0;
    std::optional<bool> consume;

private:
    static EditorRecorder*& active() {
        static EditorRecorder* recorder = nullptr;
        return recorder;
    }
    static ScintillaApi& real() {
        static ScintillaApi api;
        return api;
    }
    static void call(std::string line) {
        if (active()) active()->calls.push_back(std::move(line));
    }
    static bool takesText(unsigned message) {
        return message == 2003 || message == 2056 || message == 2181 || message == 4005;
    }

    static Word ZQ_VOM_CALL wndProc(Word editor, unsigned message, Word wParam, Word lParam) {
        if (active()) {
            const bool text = takesText(message) && lParam;
            active()->messages.push_back(
                {message, wParam, text ? 0 : lParam, text ? std::string(reinterpret_cast<const char*>(lParam)) : ""});
        }
        return real().wndProc(editor, message, wParam, lParam);
    }
    static int ZQ_VOM_CALL keyDown(Word editor, int key, bool shift, bool ctrl, bool alt, bool* consumed) {
        call(utils::format("keyDown {} {} {} {}", key, int(shift), int(ctrl), int(alt)));
        if (active() && active()->consume) {
            *consumed = *active()->consume;
            return 0;
        }
        return real().keyDown(editor, key, shift, ctrl, alt, consumed);
    }
    static void ZQ_VOM_CALL addCharUTF(Word editor, const char* text, unsigned length, bool dbcs) {
        std::string line = "addChar";
        for (unsigned i = 0; i < length; ++i) {
            static constexpr char digits[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(text[i]);
            line += {' ', digits[byte >> 4], digits[byte & 0xF]};
        }
        if (dbcs) line += " dbcs";
        call(line);
        real().addCharUTF(editor, text, length, dbcs);
    }
    static void ZQ_VOM_CALL buttonDown(Word editor, int x, int y, unsigned time, bool shift, bool ctrl, bool alt) {
        call(utils::format("buttonDown {} {} {}", x, y, time));
        real().buttonDown(editor, x, y, time, shift, ctrl, alt);
    }
    static void ZQ_VOM_CALL buttonUp(Word editor, int x, int y, unsigned time, bool ctrl) {
        call(utils::format("buttonUp {} {} {}", x, y, time));
        real().buttonUp(editor, x, y, time, ctrl);
    }
    static void ZQ_VOM_CALL buttonMove(Word editor, int x, int y) {
        call(utils::format("move {} {}", x, y));
        real().buttonMove(editor, x, y);
    }
    static void ZQ_VOM_CALL setFocusState(Word editor, bool focus) {
        call(utils::format("focus {}", int(focus)));
        real().setFocusState(editor, focus);
    }
    static void ZQ_VOM_CALL tick(Word editor) {
        if (active()) ++active()->ticks;
        real().tick(editor);
    }
};

} // namespace zq::wendel::test
