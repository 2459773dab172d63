/*
 * Builds a report-view list control with three fixed columns, fills it row by row from ResultRow
 * values, and reads the selection and cell text back. create must succeed first, since every other
 * method sends its messages to the handle it stores. clearRows and appendRow are the ResultSink
 * side that the scan calls; selectedRow and cellText serve the copy command. Row text travels as
 * ANSI bytes through the A-suffixed messages, with no code-page conversion on the way in or out.
 */
#include "app/ResultList.h"

#include <commctrl.h>

#include <string>

namespace quorvell {

namespace {

struct ColumnDefinition {
    const wchar_t* title;
    int width;
    int format;
};

// A column's index is its place in this table: create inserts each one at that index with a
// matching iSubItem, so appendRow's cells 1 and 2 and cellText's column refer to these entries.
constexpr ColumnDefinition kColumns[] = {
    {L"玩家", 50, LVCFMT_LEFT},
    {L"命令", 200, LVCFMT_CENTER},
    {L"匹配", 60, LVCFMT_CENTER},
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The list control copies the text it is given; the pointer is only read.
char* messageText(const Text& text) {
    return const_cast<char*>(text.c_str());
}

} // namespace

bool ResultList::create(HWND parent, HINSTANCE instance, int controlId) {
    constexpr DWORD kStyle =
        WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;
    // The control has a fixed position and size in the parent's client area, and it starts hidden
    // because WS_VISIBLE is not in the style.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", kStyle, 6, 26, 338, 292, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance,
                            nullptr);
    if (!list_) {
        return false;
    }
    constexpr DWORD kExtendedStyle =
        LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_SUBITEMIMAGES;
    // The mask in wParam equals the value, so only these four extended bits are set and every
    // other extended style keeps its default.
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, kExtendedStyle, kExtendedStyle);
    SendMessageW(list_, LVM_SETTEXTCOLOR, 0, kBlack);
    SendMessageW(list_, LVM_SETTEXTBKCOLOR, 0, kWhite);
    SendMessageW(list_, LVM_SETBKCOLOR, 0, kWhite);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    int index = 0;
    for (const ColumnDefinition& column : kColumns) {
        LVCOLUMNW definition{};
        definition.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        definition.fmt = column.format;
        definition.cx = column.width;
        definition.pszText = const_cast<wchar_t*>(column.title);
        definition.iSubItem = index;
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&definition));
        ++index;
    }
    return true;
}

void ResultList::clearRows() {
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
}

void ResultList::appendRow(const ResultRow& row) {
    // The current count used as the insertion index puts the new row after the last one; with 3
    // rows it goes in at index 3.
    const LRESULT count = SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(count);
    item.iSubItem = 0;
    item.pszText = messageText(row.playerLabel);
    item.iImage = -1;
    item.iIndent = 0;
    item.lParam = 0;
    item.state = 0;
    item.stateMask = 0;
    // The index the list answers, or -1 when it refuses the row, is what addresses columns 1 and 2
    // below.
    const LRESULT index = SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (index < 0) {
        return;
    }
    const auto setCell = [&](int column, const Text& text) {
        LVITEMA cell{};
        cell.iSubItem = column;
        cell.pszText = messageText(text);
        SendMessageA(list_, LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&cell));
    };
    setCell(1, row.command);
    setCell(2, row.matchFlag);
}

std::int32_t ResultList::selectedRow() const {
    const LRESULT row =
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0));
    return static_cast<std::int32_t>(row);
}

Text ResultList::cellText(std::int32_t row, std::int32_t column) const {
    // A row of -1 from selectedRow lands here, so copying with nothing selected gives the empty
    // text.
    if (row < 0 || column < 0) {
        return Text();
    }
    // Ask with a 512-byte buffer; while the copy fills it, double it and ask again.
    // The list's texts are far shorter than the cap, which only keeps the loop finite.
    constexpr int kLargestBuffer = 1 << 28;
    int capacity = 512;
    std::string buffer;
    for (;;) {
        buffer.assign(static_cast<std::size_t>(capacity), '\0');
        LVITEMA cell{};
        cell.iSubItem = column;
        cell.pszText = buffer.data();
        cell.cchTextMax = capacity;
        const LRESULT copied = SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                            reinterpret_cast<LPARAM>(&cell));
        // The answer counts the characters copied, without the NUL, so anything below capacity - 1
        // means the text fit. With capacity 512, an answer of 100 stops the loop, while 511 may be
        // cut short, so the buffer doubles to 1024 and the list is asked again.
        if (copied < capacity - 1 || capacity >= kLargestBuffer) {
            break;
        }
        capacity *= 2;
    }
    return Text(std::string_view(buffer));
}

} // namespace quorvell
