/*
 * Keeps a text document as one byte string with a caret, a top line and settings, and edits,
 * scrolls and draws it. Settings arrive through wndProc, which stores them by message number, and
 * the drawing and key code reads them back with defaults. Keys, typed bytes and clicks change the
 * text or the caret through insert, erase and moveCaret, and moveCaret also scrolls. Lines are
 * found by scanning for newlines, so no line index has to be kept in step with the text. Fonts,
 * surfaces and measuring come from numbered slots that the host fills in, and an empty slot yields
 * zero.
 */
#include "platform/scintilla/Editor.hpp"

#include <algorithm>
#include <cstring>

namespace scintilla {

// One table shared by every editor in the process, created value-initialised on the first call.
// The reference is writable, which is how the slots can be filled.
VomFuncs& hostFuncs() {
    static VomFuncs funcs{};
    return funcs;
}

VomFactories& hostFactories() {
    static VomFactories factories{};
    return factories;
}

namespace {

// Calls a host slot as the function type Fn. An empty slot gives a value-initialised result, such
// as 0 or an empty rectangle, so callers need no check of their own but must cope with zeros.
template <typename Fn, typename... A>
auto callHost(VomAnyFunction slot, A... args) {
    using Result = decltype(vomEntry<Fn>(slot)(args...));
    if (!slot) return Result();
    return vomEntry<Fn>(slot)(args...);
}

// The slot index and the type name must belong together: the index picks an untyped entry and
// nothing at compile time checks that its signature fits.
#define ZQ_VOM_HOST_CALL(entry, Type, ...) callHost<Type##Callback>(hostFuncs().entries[entry], __VA_ARGS__)

// UTF-8 continuation bytes have the top bits 10, so 0xA9 is one and the lead byte 0xC3 is not.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms. Likewise 0xF4 is
    // the last four-byte lead, as higher ones would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A surface handed out by the host for measuring outside painting,
// released when it goes.
class MeasuringSurface {
public:
    // Without a factory, object() stays 0, so users test it before measuring or drawing.
    MeasuringSurface() {
        if (VomAnyFunction obtain = hostFactories().entries[2]) object_ = vomEntry<ObtainSurfaceFactory>(obtain)(0);
    }
    ~MeasuringSurface() {
        if (VomAnyFunction release = hostFactories().entries[3]; release && object_)
            vomEntry<ReleaseSurfaceFactory>(release)(object_);
    }
    // Copying is barred because two owners would release the same host surface twice.
    MeasuringSurface(const MeasuringSurface&) = delete;
    MeasuringSurface& operator=(const MeasuringSurface&) = delete;
    Word object() const { return object_; }

private:
    Word object_ = 0;
};

} // namespace

// ---- messages ----

Word Editor::wndProc(unsigned msg, Word wParam, Word lParam) {
    switch (msg) {
    case message::insertText: {
        if (!lParam) return 0;
        // A negative position means the caret. Any other is cut to the text's length and moved
        // back to the start of the character it falls in, so an insertion cannot split a UTF-8
        // sequence.
        const std::size_t at = wParam < 0 ? caret_ : clampToChar(static_cast<std::size_t>(wParam));
        const std::string bytes(reinterpret_cast<const char*>(lParam));
        insert(at, bytes);
        // Text put in before the caret pushes it along. Text put in exactly at the caret leaves it
        // in front of the new text.
        if (caret_ > at) caret_ += bytes.size();
        return 0;
    }
    case message::setText:
        text_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
        caret_ = 0;
        topLine_ = 0;
        wantedColumn_ = -1;
        return 0;
    case message::getText: {
        // wParam is the buffer's size, terminator included.
        if (!lParam || wParam <= 0) return static_cast<Word>(text_.size());
        // One byte is kept for the terminator: a buffer of 5 gets at most 4 bytes of text, and a
        // buffer of 1 only the terminator. The result counts the text bytes alone.
        const std::size_t n = std::min(text_.size(), static_cast<std::size_t>(wParam) - 1);
        char* buffer = reinterpret_cast<char*>(lParam);
        std::memcpy(buffer, text_.data(), n);
        buffer[n] = '\0';
        return static_cast<Word>(n);
    }
    case message::getTextLength: return static_cast<Word>(text_.size());
    case message::getCurrentPos: return static_cast<Word>(caret_);
    case message::goToLine: goToLine(static_cast<int>(wParam)); return 0;
    case message::setCodePage: utf8_ = wParam == 65001; break;
    case message::setBufferedDraw: bufferedDraw_ = wParam != 0; break;
    // These messages carry a pointer to text in lParam. The text is copied, so the sender's buffer
    // need not live on after the call.
    case message::styleSetFont:
    case message::setKeywords:
        if (lParam) storedTexts_[{msg, wParam}] = reinterpret_cast<const char*>(lParam);
        return 0;
    default: break;
    }
    // Messages that break out of the switch are recorded twice: stored() finds lParam by message
    // and wParam, for settings with an index such as a style or margin, and value() finds the
    // latest wParam by message alone.
    stored_[{msg, wParam}] = lParam;
    values_[msg] = wParam;
    return 0;
}

Word Editor::value(unsigned msg, Word fallback) const {
    auto it = values_.find(msg);
    return it == values_.end() ? fallback : it->second;
}

Word Editor::stored(unsigned msg, Word wParam, Word fallback) const {
    auto it = stored_.find({msg, wParam});
    return it == stored_.end() ? fallback : it->second;
}

// Looks up the style itself, then style 32, then a fixed default. With only style 32 set, style 33
// therefore draws in the colour of style 32.
Word Editor::styleFore(int style) const {
    return stored(message::styleSetFore, style, stored(message::styleSetFore, 32, 0x000000));
}

Word Editor::styleBack(int style) const {
    return stored(message::styleSetBack, style, stored(message::styleSetBack, 32, 0xFFFFFF));
}

// ---- keys and typing ----

int Editor::keyDown(int code, bool shift, bool ctrl, bool alt, bool* consumed) {
    (void)shift;
    (void)alt;
    bool handled = true;
    const int line = lineOf(caret_);
    switch (code) {
    case key::down: moveLines(1); break;
    case key::up: moveLines(-1); break;
    case key::left: moveCaret(previousChar(caret_)); break;
    case key::right: moveCaret(nextChar(caret_)); break;
    case key::home: moveCaret(ctrl ? 0 : lineStart(line)); break;
    case key::end: moveCaret(ctrl ? text_.size() : lineEnd(line)); break;
    // One line less than a screenful, so a line of context remains: 20 visible lines move the
    // caret by 19. The lower bound of 1 also covers a window with no height, where linesOnScreen()
    // is 0.
    case key::pageUp: moveLines(-std::max(1, linesOnScreen() - 1)); break;
    case key::pageDown: moveLines(std::max(1, linesOnScreen() - 1)); break;
    case key::deleteKey: erase(caret_, nextChar(caret_)); break;
    case key::insert: overtype_ = !overtype_; break;
    case key::back: {
        // Both ends are taken before the text changes. At the start of the text they are equal and
        // erase does nothing.
        const std::size_t from = previousChar(caret_);
        const std::size_t to = caret_;
        erase(from, to);
        moveCaret(from);
        break;
    }
    case key::returnKey:
        insert(caret_, "\n");
        // insert leaves the caret alone, so it is moved past the new text here, after the
        // insertion, because moveCaret clamps against the current text.
        moveCaret(caret_ + 1);
        break;
    case key::tab: {
        std::string indent = "\t";
        if (value(message::setUseTabs, 1) == 0) {
            const Word width = std::max<Word>(1, value(message::setTabWidth, 8));
            std::vector<std::size_t> offsets;
            displayLine(line, offsets);
            const std::size_t column = offsets[caret_ - lineStart(line)];
            // Fills up to the next tab stop. With width 8, an offset of 3 gives 5 spaces and an
            // offset of 8 gives 8, so at least one space goes in.
            indent.assign(static_cast<std::size_t>(width) - column % static_cast<std::size_t>(width), ' ');
        }
        insert(caret_, indent);
        moveCaret(caret_ + indent.size());
        break;
    }
    // Counts as handled although it changes nothing.
    case key::escape: break;
    default: handled = false;
    }
    if (consumed) *consumed = handled;
    return handled ? 1 : 0;
}

// Takes raw bytes and inserts a character once it is complete. pendingChar_ lives across calls, so
// the three bytes E2 82 AC may come in one call or in three. Outside UTF-8 mode each byte is a
// character by itself.
void Editor::addCharUTF(const char* text, unsigned length) {
    for (unsigned i = 0; text && i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!utf8_) {
            pendingChar_.assign(1, static_cast<char>(byte));
        } else if (isContinuation(byte)) {
            if (pendingChar_.empty()) continue; // a stray continuation byte
            pendingChar_.push_back(static_cast<char>(byte));
        } else {
            pendingChar_.assign(1, static_cast<char>(byte)); // a new lead drops an unfinished character
            if (sequenceLength(byte) == 0) {
                pendingChar_.clear();
                continue;
            }
        }
        if (utf8_ && pendingChar_.size() < sequenceLength(static_cast<unsigned char>(pendingChar_[0]))) continue;
        std::string character;
        // The swap also empties pendingChar_, ready for the next character even if this one is
        // skipped below.
        character.swap(pendingChar_);
        // Control characters are commands, never text.
        if (character.size() == 1 && (byte < 0x20 || byte == 0x7F)) continue;
        // At the end of a line overtyping inserts instead, so the newline is not overwritten and
        // lines do not join.
        if (overtype_ && caret_ < lineEnd(lineOf(caret_))) erase(caret_, nextChar(caret_));
        insert(caret_, character);
        moveCaret(caret_ + character.size());
    }
}

// ---- text and caret ----

int Editor::lineCount() const { return static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + 1; }

int Editor::lineOf(std::size_t position) const {
    position = std::min(position, text_.size());
    return static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// Lines past the last give the last line's start.
std::size_t Editor::lineStart(int line) const {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) {
        const std::size_t newline = text_.find('\n', start);
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return start;
}

// The end is the newline's own position, or the text's size on the last line. An empty line has
// equal start and end.
std::size_t Editor::lineEnd(int line) const {
    const std::size_t end = text_.find('\n', lineStart(line));
    return end == std::string::npos ? text_.size() : end;
}

std::size_t Editor::nextChar(std::size_t position) const {
    if (position >= text_.size()) return text_.size();
    ++position;
    while (utf8_ && position < text_.size() && isContinuation(static_cast<unsigned char>(text_[position]))) ++position;
    return position;
}

std::size_t Editor::previousChar(std::size_t position) const {
    if (position == 0) return 0;
    position = std::min(position, text_.size()) - 1;
    while (utf8_ && position > 0 && isContinuation(static_cast<unsigned char>(text_[position]))) --position;
    return position;
}

// Moves back, never forward, to a character start. The end of the text is a valid position and is
// kept.
std::size_t Editor::clampToChar(std::size_t position) const {
    position = std::min(position, text_.size());
    while (utf8_ && position > 0 && position < text_.size() &&
           isContinuation(static_cast<unsigned char>(text_[position])))
        --position;
    return position;
}

// Changes the text only; moving the caret is up to the caller. The position must not exceed the
// text's size, or std::string throws.
void Editor::insert(std::size_t position, const std::string& bytes) { text_.insert(position, bytes); }

void Editor::erase(std::size_t from, std::size_t to) {
    if (to > from) text_.erase(from, to - from);
}

// Unless keepColumn is set, the column remembered for vertical moves is dropped, so the next one
// starts from the new place.
void Editor::moveCaret(std::size_t position, bool keepColumn) {
    caret_ = clampToChar(position);
    if (!keepColumn) wantedColumn_ = -1;
    scrollToCaret(false);
}

void Editor::moveLines(int delta) {
    const int line = lineOf(caret_);
    const std::size_t start = lineStart(line);
    // The wanted column counts characters and is taken once per run of vertical moves. Going from
    // column 10 through a line of 3 characters to a longer one thus returns to column 10.
    if (wantedColumn_ < 0) {
        wantedColumn_ = 0;
        for (std::size_t p = start; p < caret_; p = nextChar(p)) ++wantedColumn_;
    }
    const int target = std::clamp(line + delta, 0, lineCount() - 1);
    std::size_t position = lineStart(target);
    const std::size_t end = lineEnd(target);
    for (int column = 0; column < wantedColumn_ && position < end; ++column) position = nextChar(position);
    moveCaret(position, true);
}

void Editor::goToLine(int line) {
    // A line out of view comes to the middle rather than to an edge.
    caret_ = lineStart(std::clamp(line, 0, lineCount() - 1));
    wantedColumn_ = -1;
    scrollToCaret(true);
}

int Editor::linesOnScreen() {
    const VomRect client = clientRectangle();
    if (client.bottom <= client.top) return 0; // not shown yet
    // A partly visible last line does not count: 205 pixels with lines of 20 give 10.
    return std::max(1, (client.bottom - client.top) / metrics().lineHeight);
}

void Editor::scrollToCaret(bool centre) {
    const int visible = linesOnScreen();
    if (visible == 0) return;
    const int line = lineOf(caret_);
    if (line >= topLine_ && line < topLine_ + visible) return;
    topLine_ = centre ? line - visible / 2 : line < topLine_ ? line : line - visible + 1;
    topLine_ = std::max(0, topLine_);
}

// ---- host services ----

VomRect Editor::clientRectangle() const { return ZQ_VOM_HOST_CALL(2, ClientRectangle, host_); }

Word Editor::font() {
    // The address of a cell obtained from the host serves as the font handle. It is obtained once;
    // while it is still 0, each call tries again.
    if (!fontCell_)
        if (VomAnyFunction allocate = hostFactories().entries[0])
            fontCell_ = reinterpret_cast<Word>(vomEntry<AllocateCellFactory>(allocate)(0));
    return fontCell_;
}

const Editor::Metrics& Editor::metrics() {
    if (measured_) return metrics_;
    MeasuringSurface surface;
    // Without a surface the result is not marked as measured, so a later call tries again.
    if (!surface.object()) return metrics_;
    metrics_ = measure(surface.object());
    measured_ = true;
    return metrics_;
}

Editor::Metrics Editor::measure(Word surface) {
    // A descent of room above the ascent as well, so that accents and
    // capitals keep clear of the line above.
    const int ascent = ZQ_VOM_HOST_CALL(54, Ascent, surface, font());
    const int descent = ZQ_VOM_HOST_CALL(55, Descent, surface, font());
    const int height = ZQ_VOM_HOST_CALL(58, Height, surface, font());
    // An ascent of 12, descent of 4 and height of 16 give a baseline at 16 and a line height of
    // 20. The minimum of 1 keeps divisions by the line height valid when the host reports zeros.
    return Metrics{ascent + descent, std::max(1, height + descent)};
}

// ---- mouse ----

void Editor::buttonDown(int x, int y) {
    // Captures the mouse until buttonUp releases it.
    ZQ_VOM_HOST_CALL(27, SetMouseCapture, host_, true);
    const int height = metrics().lineHeight;
    // Clicks above the text area count as its first visible line, and clicks below the last line
    // as the last one.
    const int line = std::min(topLine_ + std::max(0, y) / height, lineCount() - 1);
    const std::size_t start = lineStart(line);
    std::vector<std::size_t> offsets;
    const std::string shown = displayLine(line, offsets);
    std::vector<int> edges(shown.size(), -1);
    MeasuringSurface surface;
    if (surface.object() && !shown.empty())
        ZQ_VOM_HOST_CALL(51, MeasureWidths, surface.object(), font(), shown.data(), static_cast<int>(shown.size()),
                         edges.data());
    // The caret goes to the character boundary nearest to x.
    const int wanted = x - textLeft();
    std::size_t best = start;
    // The start of the line is the first candidate. With character edges at 10 and 20, a click at
    // 14 has distances 14, 4 and 6, so the caret lands after the first character. On a tie the
    // earlier boundary stays.
    int bestDistance = std::abs(wanted);
    const std::size_t length = lineEnd(line) - start;
    for (std::size_t i = 0; i < length; i = nextChar(start + i) - start) {
        const std::size_t next = nextChar(start + i) - start;
        // The right edge of the character is written at its first display byte
        // (a tab's at its last space); positions the host left unwritten are skipped.
        const std::size_t last = offsets[next] - 1;
        int edge = -1;
        for (std::size_t d = offsets[i]; d <= last; ++d) edge = edges[d] >= 0 ? edges[d] : edge;
        if (edge < 0) continue;
        if (std::abs(wanted - edge) < bestDistance) {
            bestDistance = std::abs(wanted - edge);
            best = start + next;
        }
    }
    moveCaret(best);
}

void Editor::buttonUp() { ZQ_VOM_HOST_CALL(27, SetMouseCapture, host_, false); }

// ---- drawing ----

std::string Editor::displayLine(int line, std::vector<std::size_t>& offsets) const {
    const std::size_t start = lineStart(line);
    const std::size_t end = lineEnd(line);
    const std::size_t width = static_cast<std::size_t>(std::max<Word>(1, value(message::setTabWidth, 8)));
    std::string shown;
    // One entry per byte of the line plus one for its end, each giving that byte's offset in the
    // expanded string. With width 8, "a\tb" becomes 9 bytes and the offsets are 0, 1, 8 and 9.
    offsets.assign(end - start + 1, 0);
    std::size_t column = 0;
    for (std::size_t i = start; i < end; ++i) {
        offsets[i - start] = shown.size();
        const char byte = text_[i];
        if (byte == '\t') {
            const std::size_t spaces = width - column % width;
            shown.append(spaces, ' ');
            column += spaces;
            continue;
        }
        shown.push_back(byte);
        // Columns count characters, not bytes, so tab stops stay put after multi-byte text: a
        // two-byte character followed by a tab still gets 7 spaces at width 8.
        if (!utf8_ || !isContinuation(static_cast<unsigned char>(byte))) ++column;
    }
    offsets[end - start] = shown.size();
    return shown;
}

int Editor::marginWidth(int margin) const {
    // Margin 1 is 16 wide unless set; the others start at 0.
    return static_cast<int>(stored(message::setMarginWidthN, margin, margin == 1 ? 16 : 0));
}

int Editor::textLeft() const {
    int left = 0;
    for (int margin = 0; margin < 5; ++margin) left += marginWidth(margin);
    return left;
}

void Editor::paint(Word surface, VomRect area) {
    if (!surface) return;
    if (!bufferedDraw_) {
        paintLines(surface, area);
        return;
    }
    // Buffered: draw into a surface of the host's, then copy it over.
    MeasuringSurface buffer;
    if (!buffer.object()) return;
    paintLines(buffer.object(), area);
    ZQ_VOM_HOST_CALL(46, CopyFrom, surface, area, VomPoint{area.left, area.top}, buffer.object());
}

void Editor::paintLines(Word surface, VomRect area) {
    const Word cell = font();
    const Metrics lineMetrics = measure(surface);
    const int height = lineMetrics.lineHeight;
    const int numbersWidth = marginWidth(0);
    const bool numbers = stored(message::setMarginTypeN, 0, 1) == 1;
    const int left = textLeft();
    const int caretLine = lineOf(caret_);
    const bool caretLineShown = value(message::setCaretLineVisible, 0) != 0;

    ZQ_VOM_HOST_CALL(60, SetClip, surface, area);
    ZQ_VOM_HOST_CALL(41, FillRectangle, surface, area, styleBack(32));
    ZQ_VOM_HOST_CALL(41, FillRectangle, surface, (VomRect{area.left, area.top, numbersWidth, area.bottom}),
                     styleBack(33));
    const int lines = lineCount();
    for (int line = topLine_, y = area.top; line < lines && y < area.bottom; ++line, y += height) {
        const int baseline = y + lineMetrics.baseline;
        // Filled before the text is drawn, since the fill would otherwise cover it.
        if (caretLineShown && line == caretLine)
            ZQ_VOM_HOST_CALL(41, FillRectangle, surface, (VomRect{left, y, area.right, y + height}),
                             value(message::setCaretLineBack, 0xFFFF00));
        if (numbers && numbersWidth > 0) {
            const std::string number = std::to_string(line + 1);
            const int width =
                ZQ_VOM_HOST_CALL(52, WidthText, surface, cell, number.data(), static_cast<int>(number.size()));
            // Right-aligns the number with a gap of 3: a margin of 40 and a number 14 wide start
            // it at 23. A number too wide for the margin starts at 0.
            const VomRect box{std::max(0, numbersWidth - 3 - width), y, numbersWidth, y + height};
            ZQ_VOM_HOST_CALL(48, DrawTextNoClip, surface, box, cell, baseline, number.data(),
                             static_cast<int>(number.size()), styleFore(33), styleBack(33));
        }
        std::vector<std::size_t> offsets;
        const std::string shown = displayLine(line, offsets);
        // Keeps the text and the caret out of the margins.
        ZQ_VOM_HOST_CALL(60, SetClip, surface, (VomRect{left, area.top, area.right, area.bottom}));
        if (!shown.empty())
            ZQ_VOM_HOST_CALL(50, DrawTextTransparent, surface, (VomRect{left, y, area.right, y + height}), cell,
                             baseline, shown.data(), static_cast<int>(shown.size()), styleFore(0));
        if (focus_ && line == caretLine) {
            // The caret's byte position is mapped into the expanded line, so the width measured up
            // to it includes the spaces that stand for tabs.
            const std::size_t shownCaret = offsets[caret_ - lineStart(line)];
            const int x =
                left + ZQ_VOM_HOST_CALL(52, WidthText, surface, cell, shown.data(), static_cast<int>(shownCaret));
            ZQ_VOM_HOST_CALL(41, FillRectangle, surface, (VomRect{x, y, x + 1, y + height}),
                             value(message::setCaretFore, 0x000000));
        }
        // Widens the clip again, or the next line's number would be cut off in the margin.
        ZQ_VOM_HOST_CALL(60, SetClip, surface, area);
    }
}

} // namespace scintilla
