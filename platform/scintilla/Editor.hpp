#pragma once
// One editor of the editing library: a UTF-8 text buffer with a caret, the
// component messages the host sends (text in and out, go to line, code page,
// buffered drawing; every other message's arguments are stored), the editor
// key codes, typed text, click-to-caret, and painting of background, line
// numbers, lines and caret through the host's surface callbacks.

#include "platform/scintilla/VomApi.hpp"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scintilla {

// The host's tables, filled by the host after it looked them up.
VomFuncs& hostFuncs();
VomFactories& hostFactories();

// The component's message numbers this library acts on.
namespace message {
inline constexpr unsigned insertText = 2003;
inline constexpr unsigned getCurrentPos = 2008;
inline constexpr unsigned goToLine = 2024;
inline constexpr unsigned setBufferedDraw = 2035;
inline constexpr unsigned setTabWidth = 2036;
inline constexpr unsigned setCodePage = 2037;
inline constexpr unsigned styleSetFore = 2051;
inline constexpr unsigned styleSetBack = 2052;
inline constexpr unsigned styleSetFont = 2056;
inline constexpr unsigned setCaretFore = 2069;
inline constexpr unsigned setCaretLineVisible = 2096;
inline constexpr unsigned setCaretLineBack = 2098;
inline constexpr unsigned setUseTabs = 2124;
inline constexpr unsigned setText = 2181;
inline constexpr unsigned getText = 2182;
inline constexpr unsigned getTextLength = 2183;
inline constexpr unsigned setMarginTypeN = 2240;
inline constexpr unsigned setMarginWidthN = 2242;
inline constexpr unsigned setKeywords = 4005;
} // namespace message

// The editor key codes.
namespace key {
inline constexpr int down = 300;
inline constexpr int up = 301;
inline constexpr int left = 302;
inline constexpr int right = 303;
inline constexpr int home = 304;
inline constexpr int end = 305;
inline constexpr int pageUp = 306;
inline constexpr int pageDown = 307;
inline constexpr int deleteKey = 308;
inline constexpr int insert = 309;
inline constexpr int escape = 7;
inline constexpr int back = 8;
inline constexpr int tab = 9;
inline constexpr int returnKey = 13;
} // namespace key

class Editor {
public:
    explicit Editor(Word host) : host_(host) {}

    Word wndProc(unsigned message, Word wParam, Word lParam);
    // Returns 1 and sets *consumed for the keys the editor handles.
    int keyDown(int key, bool shift, bool ctrl, bool alt, bool* consumed);
    // Typed UTF-8 bytes; a character may arrive one byte per call.
    void addCharUTF(const char* text, unsigned length);
    void buttonDown(int x, int y);
    void buttonUp();
    void setFocusState(bool focus) { focus_ = focus; }
    void tick() { ++ticks_; }
    // Paints the area through the surface object's callbacks.
    void paint(Word surface, VomRect area);

private:
    // Host services.
    VomRect clientRectangle() const;
    // The font cell passed with text calls (the host does not read it).
    Word font();
    struct Metrics {
        int baseline = 0; // from the line's top
        int lineHeight = 1;
    };
    // Line metrics through a surface's callbacks.
    Metrics measure(Word surface);
    // measure() once, through a measuring surface from the host.
    const Metrics& metrics();

    // Text and caret.
    int lineOf(std::size_t position) const;
    std::size_t lineStart(int line) const;
    std::size_t lineEnd(int line) const;
    int lineCount() const;
    std::size_t nextChar(std::size_t position) const;
    std::size_t previousChar(std::size_t position) const;
    std::size_t clampToChar(std::size_t position) const;
    void insert(std::size_t position, const std::string& bytes);
    void erase(std::size_t from, std::size_t to);
    void moveCaret(std::size_t position, bool keepColumn = false);
    void moveLines(int delta);
    void goToLine(int line);
    void scrollToCaret(bool centre);
    int linesOnScreen();

    // Drawing.
    // The line's bytes with tabs expanded; offsets[i] is where byte i of the
    // line starts in the result, offsets[size] its end.
    std::string displayLine(int line, std::vector<std::size_t>& offsets) const;
    int marginWidth(int margin) const;
    int textLeft() const;
    // The lParam last sent with (message, wParam): style and margin settings.
    Word stored(unsigned message, Word wParam, Word fallback) const;
    // The wParam last sent with message: single-value settings.
    Word value(unsigned message, Word fallback) const;
    Word styleFore(int style) const;
    Word styleBack(int style) const;
    void paintLines(Word surface, VomRect area);

    Word host_;
    std::string text_;
    std::size_t caret_ = 0;
    std::string pendingChar_; // bytes of a typed character not complete yet
    int topLine_ = 0;
    int wantedColumn_ = -1; // the column up and down keep, in characters
    bool focus_ = false;
    bool overtype_ = false;
    bool utf8_ = false;
    bool bufferedDraw_ = true;
    long ticks_ = 0;
    Word fontCell_ = 0;
    Metrics metrics_;
    bool measured_ = false;
    // Every other message's last (wParam, lParam), by message and wParam;
    // the texts of text-taking messages are copied.
    std::map<std::pair<unsigned, Word>, Word> stored_;
    std::map<std::pair<unsigned, Word>, std::string> storedTexts_;
    std::map<unsigned, Word> values_;
};

} // namespace scintilla
