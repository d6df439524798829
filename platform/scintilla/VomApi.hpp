/*
 * Fixes the binary contract between two separately loaded sides, which share only slot numbers,
 * exported names and argument layouts. The host fetches the two tables, writes its functions into
 * them, then creates an editor or surface by handing over its own object word and receives a
 * native word in return. Calls into the library carry the native word; callbacks carry the host's
 * word, and the two must not be mixed up. The tables hold untyped functions, so nothing at run
 * time detects a mismatch: when a list changes, both sides have to be rebuilt from the same
 * header.
 */
#pragma once
// The interface between the editing library (libSciLexer.so, our stand-in
// for the platform's custom build of the editing component) and its host:
// the calling convention, pointer-sized words, the records passed by value,
// the 64-entry callback table and 4-entry factory table the host fills, and
// the entry points the library exports. Every list is an X-macro, so the
// library's exports, the host's lookups, the typed function-pointer aliases
// and the host's forwarding operations all come from one place.
//
// The host object (editor or surface) is passed to the library once, as a
// word, and comes back as the first argument of every callback made for it.

#include <cstdint>

// Arguments pushed from last to first, removed by the caller: the default
// on every target but 32-bit x86, where it is named.
#if defined(__i386__)
#define ZQ_VOM_CALL __attribute__((cdecl))
#else
#define ZQ_VOM_CALL
#endif

namespace scintilla {

// One machine word: wide enough for a pointer.
using Word = std::intptr_t;

// Crosses the boundary by value, as an argument of callbacks such as FillRectangle and as the
// result of ClientRectangle, so its size and field types are part of the calling convention. With
// 4-byte ints it takes 16 bytes; adding a field or widening one changes how registers or stack are
// used, and a side built with the old layout would read wrong arguments. The default values leave
// it an aggregate and trivially copyable, so it is passed as a plain C record would be.
struct VomRect {
    // The order left, top, right, bottom matters beyond the layout: Editor_Paint receives four
    // separate ints in this order, and its dispatch fills the record by position. As every field
    // is an int, swapping two here would still compile but would exchange the edges for positional
    // initialisers.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Travels in two ways: CopyFrom takes one by value, while Polygon takes a pointer to the first of
// count points. The second use makes the size an array stride as well: with 4-byte ints a point is
// 8 bytes, so three points span 24 bytes, and a side with a larger record would step past the
// right elements from the second point on.
struct VomPoint {
    int x = 0;
    int y = 0;
};

// The library's notification record, passed to the host by value; the host
// does not read it.
struct VomNotification {
    // The contents are opaque, but the size still counts, because NotifyParent takes the whole
    // record by value after the object word. On x86-64 System V, for example, a record above 16
    // bytes is copied to the stack rather than put in registers, so caller and callee must agree
    // on its extent. Replacing it with a pointer or a shorter array would change the callback's
    // signature even though the host ignores the bytes.
    unsigned char bytes[80];
};

// Sizes the callback table, so it must stay one above the highest entry number in the two callback
// lists: SetDbcsMode is entry 63, which gives 64. An added entry 64 would index past the array
// unless this grows too, and that changes the table's size for both sides.
inline constexpr int vomCallbackCount = 64;
// Also the first surface slot: editor callbacks end at entry 31 and Release starts the surface
// group at 32. Entry numbers in the surface list are already absolute, so Height is slot 58 as
// written; subtract 32 only to get a position within the group, here 26. Inserting an editor
// callback would therefore shift every surface number.
inline constexpr int vomEditorCallbackCount = 32;
// Bounds the separate factory table, whose numbering starts again at 0 and ends with
// ReleaseSurface at 3. A factory number must not be used on the callback table, where slot 3 is
// ScrollText.
inline constexpr int vomFactoryCount = 4;
// Counts the lines of the editor entry list, but sizes no table in this header: these entries are
// exported functions found by name, not by slot. Their order therefore matters only to code that
// numbers them from the list, as EntryId does, where InvalidateStyleData is 0 and WndProc is 154.
// The constant is not computed from the list, so adding or removing an entry means adjusting it by
// hand. A renamed entry changes the exported symbol, which breaks a host that looks up the old
// name.
inline constexpr int editorEntryCount = 155;

// A table slot: any function, cast back to its typed alias before a call.
using VomAnyFunction = void (*)();

// The host's callbacks: entries 0 to 31 for editors, 32 to 63 for surfaces.
struct VomFuncs {
    // A slot's index is its only identity, so a function stored one place off is called with
    // another callback's arguments. The host has to cast each function to the common type when
    // storing it, and the reader casts it back. The array has no initialiser: a table with static
    // storage starts as nulls, while a plain local one holds indeterminate values. hostFuncs()
    // takes no argument, so the table is not chosen per editor; the object word passed with each
    // call is what tells one editor or surface from another.
    VomAnyFunction entries[vomCallbackCount];
};

// The host's factories (cells for font handles, surfaces for measuring).
struct VomFactories {
    // Factories are called before there is an object to speak for, so unlike callbacks they get no
    // object word in front: the listed parameters are the complete signature. The parameter named
    // unused is still part of it and has to be passed. The types show the pairs: AllocateCell
    // returns the Word* that FreeCell takes, and ObtainSurface returns the word that
    // ReleaseSurface takes. That surface word comes straight from the host, so it is not the
    // native word that createVomSurface returns.
    VomAnyFunction entries[vomFactoryCount];
};

// (Params) with the object word put in front, and (Args) with the name
// object put in front: `ZQ_VOM_WITH_OBJECT Params`, `ZQ_VOM_PASS_OBJECT Args`.
#define ZQ_VOM_WITH_OBJECT(...) (::scintilla::Word object __VA_OPT__(, ) __VA_ARGS__)
// Params and Args are kept in parentheses so that their commas stay inside one macro argument;
// when the list is expanded, the macro name ends up next to those parentheses and is invoked by
// the rescan. ButtonMove's two arguments then follow object and a comma, while Undo's empty ()
// becomes (object), because __VA_OPT__ (C++20) drops the comma when nothing follows. The name
// object must match the one declared by ZQ_VOM_WITH_OBJECT, so no listed parameter may use it, and
// each Args has to repeat its Params names in the same order.
#define ZQ_VOM_PASS_OBJECT(...) (object __VA_OPT__(, ) __VA_ARGS__)

// clang-format off

// Editor callbacks: X(entry, TypeName, operationName, Result, (parameters after the object), (arguments)).
#define ZQ_VOM_EDITOR_CALLBACKS(X) \
    X(0, Initialise, initialise, void, (), ()) \
    X(1, Finalise, finalise, void, (), ()) \
    X(2, ClientRectangle, clientRectangle, ::scintilla::VomRect, (), ()) \
    X(3, ScrollText, scrollText, void, (::scintilla::Word lines), (lines)) \
    X(4, UpdateSystemCaret, updateSystemCaret, void, (), ()) \
    X(5, SetVerticalScrollPos, setVerticalScrollPos, void, (), ()) \
    X(6, SetHorizontalScrollPos, setHorizontalScrollPos, void, (), ()) \
    X(7, ModifyScrollBars, modifyScrollBars, ::scintilla::Word, (::scintilla::Word maximum, ::scintilla::Word page), (maximum, page)) \
    X(8, ReconfigureScrollBars, reconfigureScrollBars, void, (), ()) \
    X(9, Copy, copy, void, (), ()) \
    X(10, Paste, paste, void, (), ()) \
    X(11, CanPaste, canPaste, ::scintilla::Word, (), ()) \
    X(12, ClaimSelection, claimSelection, void, (), ()) \
    X(13, NotifyChange, notifyChange, void, (), ()) \
    X(14, NotifyFocus, notifyFocus, void, (), ()) \
    X(15, SetTicking, setTicking, void, (::scintilla::Word on), (on)) \
    X(16, ControlId, controlId, ::scintilla::Word, (), ()) \
    X(17, NotifyParent, notifyParent, void, (::scintilla::VomNotification notification), (notification)) \
    X(18, NotifyDoubleClick, notifyDoubleClick, void, (::scintilla::Word x, ::scintilla::Word y, ::scintilla::Word shift, ::scintilla::Word ctrl, ::scintilla::Word alt), (x, y, shift, ctrl, alt)) \
    X(19, CancelModes, cancelModes, void, (), ()) \
    X(20, KeyDefault, keyDefault, ::scintilla::Word, (::scintilla::Word key, ::scintilla::Word modifiers), (key, modifiers)) \
    X(21, DisplayCursor, displayCursor, void, (::scintilla::Word cursor), (cursor)) \
    X(22, SetIdle, setIdle, void, (::scintilla::Word on), (on)) \
    X(23, DefaultWndProc, defaultWndProc, ::scintilla::Word, (::scintilla::Word message, ::scintilla::Word wParam, ::scintilla::Word lParam, ::scintilla::Word extra), (message, wParam, lParam, extra)) \
    X(24, CreateCallTip, createCallTip, void, (), ()) \
    X(25, CopyToClipboard, copyToClipboard, void, (::scintilla::Word text), (text)) \
    X(26, EncodedFromUTF8, encodedFromUTF8, ::scintilla::Word, (::scintilla::Word text), (text)) \
    X(27, SetMouseCapture, setMouseCapture, void, (bool on), (on)) \
    X(28, HaveMouseCapture, haveMouseCapture, bool, (), ()) \
    X(29, PaintContains, paintContains, ::scintilla::Word, (::scintilla::Word left, ::scintilla::Word top, ::scintilla::Word right, ::scintilla::Word bottom), (left, top, right, bottom)) \
    X(30, ValidCodePage, validCodePage, ::scintilla::Word, (::scintilla::Word codePage), (codePage)) \
    X(31, TransformCase, transformCase, ::scintilla::Word, (::scintilla::Word text, ::scintilla::Word length, ::scintilla::Word upper), (text, length, upper))

// Surface callbacks, same columns. Colours are 0xRRGGBB words; fonts are
// the library's font cells, which the host does not read.
#define ZQ_VOM_SURFACE_CALLBACKS(X) \
    X(32, Release, release, void, (), ()) \
    X(33, Initialised, initialised, ::scintilla::Word, (), ()) \
    X(34, PenColour, penColour, void, (::scintilla::Word fore), (fore)) \
    X(35, LogPixelsY, logPixelsY, int, (), ()) \
    X(36, DeviceHeightFont, deviceHeightFont, int, (int points), (points)) \
    X(37, MoveTo, moveTo, void, (int x, int y), (x, y)) \
    X(38, LineTo, lineTo, void, (int x, int y), (x, y)) \
    X(39, Polygon, polygon, void, (::scintilla::VomPoint* points, int count, ::scintilla::Word fore, ::scintilla::Word back), (points, count, fore, back)) \
    X(40, RectangleDraw, rectangleDraw, void, (::scintilla::VomRect rect, ::scintilla::Word fore, ::scintilla::Word back), (rect, fore, back)) \
    X(41, FillRectangle, fillRectangle, void, (::scintilla::VomRect rect, ::scintilla::Word back), (rect, back)) \
    X(42, FillRectanglePattern, fillRectanglePattern, void, (::scintilla::VomRect rect, ::scintilla::Word pattern), (rect, pattern)) \
    X(43, RoundedRectangle, roundedRectangle, void, (::scintilla::VomRect rect, ::scintilla::Word fore, ::scintilla::Word back), (rect, fore, back)) \
    X(44, AlphaRectangle, alphaRectangle, void, (::scintilla::VomRect rect, int cornerSize, ::scintilla::Word fill, int fillAlpha, ::scintilla::Word outline, int outlineAlpha, int flags), (rect, cornerSize, fill, fillAlpha, outline, outlineAlpha, flags)) \
    X(45, Ellipse, ellipse, void, (::scintilla::VomRect rect, ::scintilla::Word fore, ::scintilla::Word back), (rect, fore, back)) \
    X(46, CopyFrom, copyFrom, void, (::scintilla::VomRect rect, ::scintilla::VomPoint from, ::scintilla::Word source), (rect, from, source)) \
    X(47, DrawImage, drawImage, void, (::scintilla::Word a, ::scintilla::Word b, ::scintilla::Word c, ::scintilla::Word d, ::scintilla::Word e, ::scintilla::Word f, ::scintilla::Word g, ::scintilla::Word h, ::scintilla::Word i), (a, b, c, d, e, f, g, h, i)) \
    X(48, DrawTextNoClip, drawTextNoClip, void, (::scintilla::VomRect rect, ::scintilla::Word font, int baseline, const char* text, int length, ::scintilla::Word fore, ::scintilla::Word back), (rect, font, baseline, text, length, fore, back)) \
    X(49, DrawTextClipped, drawTextClipped, void, (::scintilla::VomRect rect, ::scintilla::Word font, int baseline, const char* text, int length, ::scintilla::Word fore, ::scintilla::Word back), (rect, font, baseline, text, length, fore, back)) \
    X(50, DrawTextTransparent, drawTextTransparent, void, (::scintilla::VomRect rect, ::scintilla::Word font, int baseline, const char* text, int length, ::scintilla::Word fore), (rect, font, baseline, text, length, fore)) \
    X(51, MeasureWidths, measureWidths, void, (::scintilla::Word font, const char* text, int length, int* positions), (font, text, length, positions)) \
    X(52, WidthText, widthText, int, (::scintilla::Word font, const char* text, int length), (font, text, length)) \
    X(53, WidthChar, widthChar, int, (::scintilla::Word font, char character), (font, character)) \
    X(54, Ascent, ascent, int, (::scintilla::Word font), (font)) \
    X(55, Descent, descent, int, (::scintilla::Word font), (font)) \
    X(56, InternalLeading, internalLeading, int, (::scintilla::Word font), (font)) \
    X(57, ExternalLeading, externalLeading, int, (::scintilla::Word font), (font)) \
    X(58, Height, height, int, (::scintilla::Word font), (font)) \
    X(59, AverageCharWidth, averageCharWidth, int, (::scintilla::Word font), (font)) \
    X(60, SetClip, setClip, void, (::scintilla::VomRect rect), (rect)) \
    X(61, FlushCachedState, flushCachedState, void, (), ()) \
    X(62, SetUnicodeMode, setUnicodeMode, void, (::scintilla::Word on), (on)) \
    X(63, SetDbcsMode, setDbcsMode, void, (::scintilla::Word codePage), (codePage))

// Factories: X(entry, TypeName, Result, (parameters)).
#define ZQ_VOM_FACTORIES(X) \
    X(0, AllocateCell, ::scintilla::Word*, (::scintilla::Word unused)) \
    X(1, FreeCell, void, (::scintilla::Word* cell)) \
    X(2, ObtainSurface, ::scintilla::Word, (::scintilla::Word unused)) \
    X(3, ReleaseSurface, void, (::scintilla::Word surface))

// The four extra entry points: X(name, Result, (parameters)).
#define ZQ_VOM_EXTRA_ENTRIES(X) \
    X(createVomEditor, ::scintilla::Word, (::scintilla::Word object)) \
    X(createVomSurface, ::scintilla::Word, (::scintilla::Word object)) \
    X(getVomFuncsStruct, ::scintilla::VomFuncs*, ()) \
    X(getVomFactoriesStruct, ::scintilla::VomFactories*, ())

// The editor entry points, exported as "Editor_<Name>", each taking the
// native editor first: X(Name, operationName, Result, (parameters after
// the editor), (arguments)). Those the host calls have their own
// parameters; the others take the editor alone and return a word.
#define ZQ_VOM_EDITOR_ENTRIES(X) \
    X(InvalidateStyleData, invalidateStyleData, ::scintilla::Word, (), ()) \
    X(InvalidateStyleRedraw, invalidateStyleRedraw, ::scintilla::Word, (), ()) \
    X(RefreshStyleData, refreshStyleData, ::scintilla::Word, (), ()) \
    X(DropGraphics, dropGraphics, ::scintilla::Word, (), ()) \
    X(GetTextRectangle, getTextRectangle, ::scintilla::Word, (), ()) \
    X(LinesOnScreen, linesOnScreen, ::scintilla::Word, (), ()) \
    X(LinesToScroll, linesToScroll, ::scintilla::Word, (), ()) \
    X(MaxScrollPos, maxScrollPos, ::scintilla::Word, (), ()) \
    X(LocationFromPosition, locationFromPosition, ::scintilla::Word, (), ()) \
    X(XFromPosition, xFromPosition, ::scintilla::Word, (), ()) \
    X(PositionFromLocation, positionFromLocation, ::scintilla::Word, (), ()) \
    X(PositionFromLocationClose, positionFromLocationClose, ::scintilla::Word, (), ()) \
    X(PositionFromLineX, positionFromLineX, ::scintilla::Word, (), ()) \
    X(LineFromLocation, lineFromLocation, ::scintilla::Word, (), ()) \
    X(SetTopLine, setTopLine, ::scintilla::Word, (), ()) \
    X(AbandonPaint, abandonPaint, ::scintilla::Word, (), ()) \
    X(RedrawRect, redrawRect, ::scintilla::Word, (), ()) \
    X(Redraw, redraw, ::scintilla::Word, (), ()) \
    X(RedrawSelMargin, redrawSelMargin, ::scintilla::Word, (), ()) \
    X(RectangleFromRange, rectangleFromRange, ::scintilla::Word, (), ()) \
    X(InvalidateRange, invalidateRange, ::scintilla::Word, (), ()) \
    X(CurrentPosition, currentPosition, ::scintilla::Word, (), ()) \
    X(SelectionEmpty, selectionEmpty, ::scintilla::Word, (), ()) \
    X(SelectionStart, selectionStart, ::scintilla::Word, (), ()) \
    X(SelectionEnd, selectionEnd, ::scintilla::Word, (), ()) \
    X(SetRectangularRange, setRectangularRange, ::scintilla::Word, (), ()) \
    X(InvalidateSelection, invalidateSelection, ::scintilla::Word, (), ()) \
    X(SetSelection, setSelection, ::scintilla::Word, (), ()) \
    X(SetSelection2, setSelection2, ::scintilla::Word, (), ()) \
    X(SetEmptySelection, setEmptySelection, ::scintilla::Word, (), ()) \
    X(RangeContainsProtected, rangeContainsProtected, ::scintilla::Word, (), ()) \
    X(SelectionContainsProtected, selectionContainsProtected, ::scintilla::Word, (), ()) \
    X(MovePositionOutsideChar, movePositionOutsideChar, ::scintilla::Word, (), ()) \
    X(MovePositionTo, movePositionTo, ::scintilla::Word, (), ()) \
    X(MovePositionSoVisible, movePositionSoVisible, ::scintilla::Word, (), ()) \
    X(SetLastXChosen, setLastXChosen, ::scintilla::Word, (), ()) \
    X(ScrollTo, scrollTo, ::scintilla::Word, (), ()) \
    X(HorizontalScrollTo, horizontalScrollTo, ::scintilla::Word, (), ()) \
    X(MoveCaretInsideView, moveCaretInsideView, ::scintilla::Word, (), ()) \
    X(DisplayFromPosition, displayFromPosition, ::scintilla::Word, (), ()) \
    X(EnsureCaretVisible, ensureCaretVisible, ::scintilla::Word, (), ()) \
    X(ShowCaretAtCurrentPosition, showCaretAtCurrentPosition, ::scintilla::Word, (), ()) \
    X(DropCaret, dropCaret, ::scintilla::Word, (), ()) \
    X(InvalidateCaret, invalidateCaret, ::scintilla::Word, (), ()) \
    X(NeedWrapping, needWrapping, ::scintilla::Word, (), ()) \
    X(WrapOneLine, wrapOneLine, ::scintilla::Word, (), ()) \
    X(WrapLines, wrapLines, ::scintilla::Word, (), ()) \
    X(LinesJoin, linesJoin, ::scintilla::Word, (), ()) \
    X(LinesSplit, linesSplit, ::scintilla::Word, (), ()) \
    X(SubstituteMarkerIfEmpty, substituteMarkerIfEmpty, ::scintilla::Word, (), ()) \
    X(PaintSelMargin, paintSelMargin, ::scintilla::Word, (), ()) \
    X(RetrieveLineLayout, retrieveLineLayout, ::scintilla::Word, (), ()) \
    X(LayoutLine, layoutLine, ::scintilla::Word, (), ()) \
    X(SelectionBackground, selectionBackground, ::scintilla::Word, (), ()) \
    X(TextBackground, textBackground, ::scintilla::Word, (), ()) \
    X(DrawIndentGuide, drawIndentGuide, ::scintilla::Word, (), ()) \
    X(DrawWrapMarker, drawWrapMarker, ::scintilla::Word, (), ()) \
    X(DrawEOL, drawEOL, ::scintilla::Word, (), ()) \
    X(DrawIndicators, drawIndicators, ::scintilla::Word, (), ()) \
    X(DrawLine, drawLine, ::scintilla::Word, (), ()) \
    X(DrawBlockCaret, drawBlockCaret, ::scintilla::Word, (), ()) \
    X(RefreshPixMaps, refreshPixMaps, ::scintilla::Word, (), ()) \
    X(Paint, paint, void, (::scintilla::Word surface, int left, int top, int right, int bottom), (surface, left, top, right, bottom)) \
    X(FormatRange, formatRange, ::scintilla::Word, (), ()) \
    X(TextWidth, textWidth, ::scintilla::Word, (), ()) \
    X(SetScrollBars, setScrollBars, ::scintilla::Word, (), ()) \
    X(ChangeSize, changeSize, ::scintilla::Word, (), ()) \
    X(AddChar, addChar, ::scintilla::Word, (), ()) \
    X(ClearSelection, clearSelection, ::scintilla::Word, (), ()) \
    X(ClearAll, clearAll, ::scintilla::Word, (), ()) \
    X(ClearDocumentStyle, clearDocumentStyle, ::scintilla::Word, (), ()) \
    X(Cut, cut, ::scintilla::Word, (), ()) \
    X(PasteRectangular, pasteRectangular, ::scintilla::Word, (), ()) \
    X(Clear, clear, ::scintilla::Word, (), ()) \
    X(SelectAll, selectAll, ::scintilla::Word, (), ()) \
    X(Undo, undo, ::scintilla::Word, (), ()) \
    X(Redo, redo, ::scintilla::Word, (), ()) \
    X(DelChar, delChar, ::scintilla::Word, (), ()) \
    X(DelCharBack, delCharBack, ::scintilla::Word, (), ()) \
    X(NotifyChar, notifyChar, ::scintilla::Word, (), ()) \
    X(NotifyMove, notifyMove, ::scintilla::Word, (), ()) \
    X(NotifySavePoint, notifySavePoint, ::scintilla::Word, (), ()) \
    X(NotifyModifyAttempt, notifyModifyAttempt, ::scintilla::Word, (), ()) \
    X(NotifyHotSpotClicked, notifyHotSpotClicked, ::scintilla::Word, (), ()) \
    X(NotifyHotSpotDoubleClicked, notifyHotSpotDoubleClicked, ::scintilla::Word, (), ()) \
    X(NotifyUpdateUI, notifyUpdateUI, ::scintilla::Word, (), ()) \
    X(NotifyPainted, notifyPainted, ::scintilla::Word, (), ()) \
    X(NotifyIndicatorClick, notifyIndicatorClick, ::scintilla::Word, (), ()) \
    X(NotifyMarginClick, notifyMarginClick, ::scintilla::Word, (), ()) \
    X(NotifyNeedShown, notifyNeedShown, ::scintilla::Word, (), ()) \
    X(NotifyDwelling, notifyDwelling, ::scintilla::Word, (), ()) \
    X(NotifyZoom, notifyZoom, ::scintilla::Word, (), ()) \
    X(NotifyModifyAttempt2, notifyModifyAttempt2, ::scintilla::Word, (), ()) \
    X(NotifySavePoint2, notifySavePoint2, ::scintilla::Word, (), ()) \
    X(CheckModificationForWrap, checkModificationForWrap, ::scintilla::Word, (), ()) \
    X(NotifyModified, notifyModified, ::scintilla::Word, (), ()) \
    X(NotifyDeleted, notifyDeleted, ::scintilla::Word, (), ()) \
    X(NotifyStyleNeeded, notifyStyleNeeded, ::scintilla::Word, (), ()) \
    X(NotifyMacroRecord, notifyMacroRecord, ::scintilla::Word, (), ()) \
    X(PageMove, pageMove, ::scintilla::Word, (), ()) \
    X(ChangeCaseOfSelection, changeCaseOfSelection, ::scintilla::Word, (), ()) \
    X(LineTranspose, lineTranspose, ::scintilla::Word, (), ()) \
    X(Duplicate, duplicate, ::scintilla::Word, (), ()) \
    X(NewLine, newLine, ::scintilla::Word, (), ()) \
    X(CursorUpOrDown, cursorUpOrDown, ::scintilla::Word, (), ()) \
    X(ParaUpOrDown, paraUpOrDown, ::scintilla::Word, (), ()) \
    X(StartEndDisplayLine, startEndDisplayLine, ::scintilla::Word, (), ()) \
    X(KeyDown, keyDown, int, (int key, bool shift, bool ctrl, bool alt, bool* consumed), (key, shift, ctrl, alt, consumed)) \
    X(GetWhitespaceVisible, getWhitespaceVisible, ::scintilla::Word, (), ()) \
    X(SetWhitespaceVisible, setWhitespaceVisible, ::scintilla::Word, (), ()) \
    X(Indent, indent, ::scintilla::Word, (), ()) \
    X(FindText, findText, ::scintilla::Word, (), ()) \
    X(SearchAnchor, searchAnchor, ::scintilla::Word, (), ()) \
    X(SearchText, searchText, ::scintilla::Word, (), ()) \
    X(SearchInTarget, searchInTarget, ::scintilla::Word, (), ()) \
    X(GoToLine, goToLine, ::scintilla::Word, (), ()) \
    X(CopyRange, copyRange, ::scintilla::Word, (), ()) \
    X(CopySelectionFromRange, copySelectionFromRange, ::scintilla::Word, (), ()) \
    X(CopySelectionRange, copySelectionRange, ::scintilla::Word, (), ()) \
    X(CopyRangeToClipboard, copyRangeToClipboard, ::scintilla::Word, (), ()) \
    X(CopyText, copyText, ::scintilla::Word, (), ()) \
    X(SetDragPosition, setDragPosition, ::scintilla::Word, (), ()) \
    X(DropAt, dropAt, ::scintilla::Word, (), ()) \
    X(PositionInSelection, positionInSelection, ::scintilla::Word, (), ()) \
    X(PointInSelection, pointInSelection, ::scintilla::Word, (), ()) \
    X(PointInSelMargin, pointInSelMargin, ::scintilla::Word, (), ()) \
    X(LineSelection, lineSelection, ::scintilla::Word, (), ()) \
    X(DwellEnd, dwellEnd, ::scintilla::Word, (), ()) \
    X(ButtonMove, buttonMove, void, (int x, int y), (x, y)) \
    X(ButtonUp, buttonUp, void, (int x, int y, unsigned time, bool ctrl), (x, y, time, ctrl)) \
    X(Tick, tick, void, (), ()) \
    X(Idle, idle, ::scintilla::Word, (), ()) \
    X(SetFocusState, setFocusState, void, (bool focus), (focus)) \
    X(PaintContainsMargin, paintContainsMargin, ::scintilla::Word, (), ()) \
    X(CheckForChangeOutsidePaint, checkForChangeOutsidePaint, ::scintilla::Word, (), ()) \
    X(SetBraceHighlight, setBraceHighlight, ::scintilla::Word, (), ()) \
    X(SetDocPointer, setDocPointer, ::scintilla::Word, (), ()) \
    X(Expand, expand, ::scintilla::Word, (), ()) \
    X(ToggleContraction, toggleContraction, ::scintilla::Word, (), ()) \
    X(EnsureLineVisible, ensureLineVisible, ::scintilla::Word, (), ()) \
    X(ReplaceTarget, replaceTarget, ::scintilla::Word, (), ()) \
    X(PositionIsHotspot, positionIsHotspot, ::scintilla::Word, (), ()) \
    X(PointIsHotspot, pointIsHotspot, ::scintilla::Word, (), ()) \
    X(SetHotSpotRange, setHotSpotRange, ::scintilla::Word, (), ()) \
    X(GetHotSpotRange, getHotSpotRange, ::scintilla::Word, (), ()) \
    X(CodePage, codePage, ::scintilla::Word, (), ()) \
    X(WrapCount, wrapCount, ::scintilla::Word, (), ()) \
    X(AddStyledText, addStyledText, ::scintilla::Word, (), ()) \
    X(StyleSetMessage, styleSetMessage, ::scintilla::Word, (), ()) \
    X(StyleGetMessage, styleGetMessage, ::scintilla::Word, (), ()) \
    X(IsUnicodeMode, isUnicodeMode, ::scintilla::Word, (), ()) \
    X(AddCharUTF, addCharUTF, void, (const char* text, unsigned length, bool treatAsDoubleByte), (text, length, treatAsDoubleByte)) \
    X(KeyCommand, keyCommand, ::scintilla::Word, (), ()) \
    X(ButtonDown, buttonDown, void, (int x, int y, unsigned time, bool shift, bool ctrl, bool alt), (x, y, time, shift, ctrl, alt)) \
    X(WndProc, wndProc, ::scintilla::Word, (unsigned message, ::scintilla::Word wParam, ::scintilla::Word lParam), (message, wParam, lParam))

// clang-format on

// Typed function-pointer aliases: <TypeName>Callback, <TypeName>Factory,
// the extra entries' <name>Fn and Editor<Name>Fn.
#define ZQ_VOM_DECLARE_CALLBACK(entry, Type, name, Result, Params, Args)                                               \
    using Type##Callback = Result(ZQ_VOM_CALL*) ZQ_VOM_WITH_OBJECT Params;
// For entry 58 this yields HeightCallback, a pointer to an int function taking (Word object, Word
// font). The slot number is not part of the alias, so pairing the right alias with the right slot
// is left to the user of both. Editor and surface callbacks share one namespace and suffix, so a
// TypeName must not appear in both lists with different signatures. Parameter widths have to be
// copied exactly: on 64-bit targets Word is 8 bytes and int is 4, and PaintContains takes its
// edges as words where MoveTo takes ints.
ZQ_VOM_EDITOR_CALLBACKS(ZQ_VOM_DECLARE_CALLBACK)
ZQ_VOM_SURFACE_CALLBACKS(ZQ_VOM_DECLARE_CALLBACK)
#undef ZQ_VOM_DECLARE_CALLBACK

#define ZQ_VOM_DECLARE_FACTORY(entry, Type, Result, Params) using Type##Factory = Result(ZQ_VOM_CALL*) Params;
ZQ_VOM_FACTORIES(ZQ_VOM_DECLARE_FACTORY)
#undef ZQ_VOM_DECLARE_FACTORY

#define ZQ_VOM_DECLARE_EXTRA(name, Result, Params) using name##Fn = Result(ZQ_VOM_CALL*) Params;
ZQ_VOM_EXTRA_ENTRIES(ZQ_VOM_DECLARE_EXTRA)
#undef ZQ_VOM_DECLARE_EXTRA

#define ZQ_VOM_DECLARE_ENTRY(Name, name, Result, Params, Args)                                                         \
    using Editor##Name##Fn = Result(ZQ_VOM_CALL*) ZQ_VOM_WITH_OBJECT Params;
ZQ_VOM_EDITOR_ENTRIES(ZQ_VOM_DECLARE_ENTRY)
#undef ZQ_VOM_DECLARE_ENTRY

// The table slot of a callback or factory, as its typed alias.
template <typename Fn>
Fn vomEntry(VomAnyFunction slot) {
    // Converting a function pointer to another function type and back gives the original pointer,
    // but calling it through a type other than its own is undefined. Fn must therefore be the
    // alias of the very slot being read, as in vomEntry<HeightCallback>(hostFuncs().entries[58]).
    // It cannot be deduced from the argument and has to be written out. Nothing is checked here:
    // an unfilled null slot comes back as a null pointer of type Fn, so a caller that may run
    // before the host has filled its tables must test the result before calling it.
    return reinterpret_cast<Fn>(slot);
}

} // namespace scintilla
