/*
 * Keeps the character data for the symbol keys as string literals and returns it by value: the
 * groups of cells, the symbol page, the greeting and the description of a single symbol. The
 * punctuation group is built from the page text, so an edit to the page changes both. symbolName
 * searches a table of its own that is not tied to the groups, so a symbol put in a group has no
 * description unless that table lists it too.
 */
#include "symbols.h"

#include <utility>

namespace tablegen {
namespace {

// The symbol page, most used first, six to a grid row with pairs on one row; cell 20 of the
// page is its back cell, so the fourth row holds five.
constexpr char32_t kPage[] =
    U"，。、：？！"
    U"「」『』（）"
    U"；…—～《》"
    U"〈〉‧“”"
    U"‘’【】〔〕"
    U"／＿＊＃％＆"
    U"＠＋－＝｛｝";

// The punctuation key: the page with ※ where the page has its back cell.
Text punctuationGroup() {
    // The page has 41 characters, so the inserted one brings the group to its limit of 42. Cells 0
    // to 19 match the page and later ones move up by one: ‧ is character 20 of the page but cell
    // 21 here.
    Text cells = kPage;
    cells.insert(cells.begin() + 20, U'※');
    return cells;
}

}  // namespace

// Each case gives caption, title and cells in the order of the SymbolGroup fields, because the
// braces fill them by position. A caption of two full-width characters already takes up the four
// units allowed.
SymbolGroup symbolGroup(Symbols which) {
    switch (which) {
        case Symbols::Punctuation:
            return {U"標點", U"標點符號", punctuationGroup()};
        // This group is full: 22 upright brackets and quotation marks, 16 vertical forms and 4
        // small brackets make 42, so a new one can only replace another.
        case Symbols::Brackets:
            return {U"括號", U"括號、引號、直排括號",
                    U"（）｛｝〔〕【】《》〈〉「」『』“”‘’〝〞︵︶︷︸︹︺︻︼︽︾︿﹀﹁﹂﹃﹄﹙﹚"
                    U"﹛﹜"};
        // The closing ○ follows the nine numerals 〡 to 〩. symbolName sees just the character, not
        // its group, so it describes this cell as a circle.
        case Symbols::Numbers:
            return {U"數字", U"全形數字、羅馬數字",
                    U"０１２３４５６７８９．，＋－×÷＝％ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ〡〢〣〤〥〦〧〨〩○"};
        case Symbols::Math:
            return {U"數學", U"數學符號",
                    U"＋－×÷±√＜＞＝≦≧≠∞≒≡∩∪⊥∠∟⊿∫∮∵∴㏒㏑％﹢﹣﹤﹥﹦～∥∣／＼∕﹨°"};
        case Symbols::Units:
            return {U"單位", U"單位、貨幣符號",
                    U"＄￥￡￠〒℃℉°㎜㎝㎞㎡㎎㎏㏄㏕㏎﹩﹪﹫℅兙兛兞兝兡兣嗧瓩糎"};
        case Symbols::Shapes:
            return {U"圖形", U"圖形符號、箭頭", U"○●△▲◎☆★◇◆□■▽▼㊣※§〃♀♂⊕⊙↑↓←→↖↗↙↘◢◣◥◤╱╲╳"};
        case Symbols::Lines:
            return {U"框線", U"框線、方塊", U"─│┌┐└┘├┤┬┴┼╭╮╰╯▁▂▃▄▅▆▇█▏▎▍▌▋▊▉▔▕"};
        // Also full, with 37 letters and 5 tone marks.
        case Symbols::Zhuyin:
            return {
                U"注音", U"注音符號、聲調",
                U"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦㄧㄨㄩ˙ˊˇˋˉ"};
        // All 24 small letters but only ten capitals, the same ten that symbolName lists; a
        // further capital has to go into both places.
        case Symbols::Greek:
            return {U"希臘", U"希臘字母", U"αβγδεζηθικλμνξοπρστυφχψωΓΔΘΛΞΠΣΦΨΩ"};
        case Symbols::LowerLatin:
            return {U"a-z", U"半形英文小寫、數字", U"abcdefghijklmnopqrstuvwxyz0123456789"};
        case Symbols::UpperLatin:
            return {U"A-Z", U"半形英文大寫、數字", U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"};
    }
    // Reached only with a value that is not one of the enumerators; the result is then a group of
    // three empty texts. With no default label, a compiler can still warn about an enumerator that
    // has no case.
    return {};
}

// The cell must be from 0 to 41, as it is not checked and an insertion past the end is undefined.
// The literal holds the other 41 characters; with cell 20, "&" lands between ")" and "[", and with
// 41 it comes last.
SymbolGroup asciiGroup(int ampersandCell) {
    Text cells = U"0123456789.,:;?!'\"()[]{}<>+-*/=%#$@_\\|^~`";
    cells.insert(cells.begin() + ampersandCell, U'&');
    return {U"半形", U"半形符號、數字", cells};
}

Text symbolPage() {
    return kPage;
}

// The text is 24 characters, four full rows of six; a longer one would run past cell 23.
Text greeting() {
    return U"請把滑鼠移到右邊的按鍵上再點這裡出現的字即可輸入";
}

// Each entry pairs a string of alternative characters with the one description they share, so c is
// compared with single characters, never with the string as a whole.
Text symbolName(char32_t c) {
    // Names of single symbols first, then of whole families.
    static const std::pair<const char32_t*, const char32_t*> kNames[] = {
        {U"，", U"逗號"},
        {U"。", U"句號"},
        {U"、", U"頓號"},
        {U"；", U"分號"},
        {U"：︰", U"冒號"},
        {U"？", U"問號"},
        {U"！", U"驚嘆號"},
        {U"…", U"刪節號"},
        {U"—", U"破折號"},
        {U"‧", U"間隔號"},
        {U"～", U"波浪號"},
        {U"「」", U"引號"},
        {U"『』", U"雙引號"},
        {U"（）﹙﹚", U"括號"},
        {U"《》", U"書名號"},
        {U"〈〉", U"篇名號"},
        {U"“”‘’〝〞", U"西式引號"},
        {U"【】", U"方頭括號"},
        {U"〔〕", U"六角括號"},
        {U"｛｝﹛﹜", U"大括號"},
        {U"︵︶︷︸︹︺︻︼︽︾︿﹀﹁﹂﹃﹄", U"直排括號"},
        {U"／∕", U"斜線"},
        {U"＼﹨", U"反斜線"},
        {U"＿", U"底線"},
        {U"＊", U"星號"},
        {U"＃", U"井號"},
        {U"％﹪", U"百分號"},
        {U"＆", U"和號"},
        {U"＠﹫", U"小老鼠"},
        {U"＋﹢", U"加號"},
        {U"－﹣", U"減號"},
        {U"×", U"乘號"},
        {U"÷", U"除號"},
        {U"±", U"正負號"},
        {U"√", U"根號"},
        {U"＝﹦", U"等號"},
        {U"＜﹤", U"小於"},
        {U"＞﹥", U"大於"},
        {U"≦", U"小於等於"},
        {U"≧", U"大於等於"},
        {U"≠", U"不等於"},
        {U"≒", U"約等於"},
        {U"≡", U"恆等於"},
        {U"∞", U"無限大"},
        {U"∩", U"交集"},
        {U"∪", U"聯集"},
        {U"⊥", U"垂直"},
        {U"∠", U"角"},
        {U"∟", U"直角"},
        {U"⊿", U"直角三角形"},
        {U"∫", U"積分"},
        {U"∮", U"環積分"},
        {U"∵", U"因為"},
        {U"∴", U"所以"},
        {U"㏒", U"對數"},
        {U"㏑", U"自然對數"},
        {U"∥", U"平行"},
        {U"∣", U"整除"},
        {U"°", U"度"},
        {U"℃", U"攝氏度"},
        {U"℉", U"華氏度"},
        {U"＄﹩", U"元"},
        {U"￥", U"日圓"},
        {U"￡", U"英鎊"},
        {U"￠", U"分（錢）"},
        {U"〒", U"郵遞區號"},
        {U"㎜", U"公釐"},
        {U"㎝", U"公分"},
        {U"㎞", U"公里"},
        {U"㎡", U"平方公尺"},
        {U"㎎", U"毫克"},
        {U"㎏", U"公斤"},
        {U"㏄", U"立方公分"},
        {U"㏕", U"毫莫耳"},
        {U"㏎", U"公里"},
        {U"℅", U"轉交"},
        {U"兙", U"十克"},
        {U"兛", U"千克"},
        {U"兞", U"毫克"},
        {U"兝", U"分克"},
        {U"兡", U"百克"},
        {U"兣", U"釐克"},
        {U"嗧", U"加侖"},
        {U"瓩", U"千瓦"},
        {U"糎", U"公釐"},
        {U"※", U"參考符號"},
        {U"§", U"節"},
        {U"〃", U"同上"},
        {U"♀", U"女性"},
        {U"♂", U"男性"},
        {U"㊣", U"正"},
        {U"○●◎⊕⊙", U"圓形"},
        {U"△▲▽▼⊿", U"三角形"},
        {U"☆★", U"星形"},
        {U"◇◆", U"菱形"},
        {U"□■", U"方形"},
        {U"↑↓←→↖↗↙↘", U"箭頭"},
        {U"◢◣◥◤", U"直角三角形"},
        {U"╱╲╳", U"斜線"},
        {U"─│┌┐└┘├┤┬┴┼╭╮╰╯", U"框線"},
        {U"▁▂▃▄▅▆▇█▏▎▍▌▋▊▉▔▕", U"方塊"},
        {U"０１２３４５６７８９", U"全形數字"},
        {U"ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ", U"羅馬數字"},
        {U"〡〢〣〤〥〦〧〨〩", U"蘇州碼"},
        {U"．", U"小數點"},
        {U"ˉ", U"一聲"},
        {U"ˊ", U"二聲"},
        {U"ˇ", U"三聲"},
        {U"ˋ", U"四聲"},
        {U"˙", U"輕聲"},
        {U"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦㄧㄨㄩ",
         U"注音符號"},
        {U"αβγδεζηθικλμνξοπρστυφχψω", U"希臘小寫字母"},
        {U"ΓΔΘΛΞΠΣΦΨΩ", U"希臘大寫字母"},
        {U"abcdefghijklmnopqrstuvwxyz", U"半形英文小寫"},
        {U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", U"半形英文大寫"},
        {U"0123456789", U"半形數字"},
        {U".", U"半形句點"},
        {U",", U"半形逗號"},
        {U":", U"半形冒號"},
        {U";", U"半形分號"},
        {U"?", U"半形問號"},
        {U"!", U"半形驚嘆號"},
        {U"'", U"半形單引號"},
        {U"\"", U"半形雙引號"},
        {U"()", U"半形括號"},
        {U"[]", U"半形方括號"},
        {U"{}", U"半形大括號"},
        {U"<", U"半形小於"},
        {U">", U"半形大於"},
        {U"+", U"半形加號"},
        {U"-", U"半形減號"},
        {U"*", U"半形星號"},
        {U"/", U"半形斜線"},
        {U"=", U"半形等號"},
        {U"%", U"半形百分號"},
        {U"#", U"半形井號"},
        {U"$", U"半形錢號"},
        {U"@", U"半形小老鼠"},
        {U"_", U"半形底線"},
        {U"\\", U"半形反斜線"},
        {U"|", U"半形直線"},
        {U"^", U"半形插入號"},
        {U"~", U"半形波浪號"},
        {U"`", U"半形反引號"},
        {U"&", U"半形和號"},
    };
    // The first entry containing c wins, so the order matters: ⊿ is in an entry of its own and
    // again among the triangles, and gets the more specific name because that entry comes first. A
    // null character matches nothing, since each string ends at its terminator, and gives empty
    // text.
    for (const auto& [chars, name] : kNames) {
        if (Text(chars).find(c) != Text::npos) return name;
    }
    return {};
}

}  // namespace tablegen
