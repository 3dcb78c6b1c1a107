// What the window tells on request: the help text (keys, buttons, the version).
#include "tool/layout/HelpText.h"

namespace {

// Widens byte by byte, which is right for ASCII only: a multi-byte UTF-8 character would become
// several wrong ones. The text must be non-null and end in a zero.
UnicodeString Ascii(const char* s) {
    UnicodeString out;
    // The step through unsigned char keeps a byte from 0x80 up from being sign-extended to 0xFFxx
    // where char is signed.
    for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

}  // namespace

UnicodeString HelpVersion() { return u"t846 バージョン " + Ascii(T846_VERSION); }

// The adjacent literals merge into one, so each line carries its own CR LF; the window-size
// sentence runs over two literals without one. The grid keys named here repeat GridShortcut's
// table by hand, so a change there needs one here.
UnicodeString HelpText() {
    return HelpVersion() + u"　レイヤ→線色変換\r\n"
        u"\r\n"
        u"選択した図形の線色を、レイヤグループ（行 0～F）とレイヤ（列 0～F）ごとに表の値へ変えます。\r\n"
        u"0 は変換しません。1～9 は標準色、101～356 は SXF 色です。\r\n"
        u"\r\n"
        u"■ ボタン\r\n"
        u"ＯＫ (Alt+Y)　表示中の表で線色を変換し、変換表を保存して閉じます\r\n"
        u"キャンセル (Alt+N, Esc)　何も書き込まずに閉じます\r\n"
        u"プレビュー (Alt+P)　変換後の図を別の窓に表示します（Esc で閉じます）\r\n"
        u"？ (F1)　この説明\r\n"
        u"内容クリア (Ctrl+Shift+Delete)　表示中の表のコメントと値を消します（確認あり）\r\n"
        u"JWF読込み (Ctrl+O)　Jw_cad の環境設定ファイル（.jwf）のレイヤ線色を表示中の表へ読み込みます\r\n"
        u"\r\n"
        u"■ 表の操作\r\n"
        u"数字を入力、F2、ダブルクリック　セルの値を編集\r\n"
        u"Enter / Shift+Enter　値を確定して下／上のセルへ\r\n"
        u"Esc　入力中の値を取り消す\r\n"
        u"矢印、PageUp/PageDown、Home/End　セルの移動（Ctrl+矢印で端まで）\r\n"
        u"Shift+矢印、Shift+クリック、ドラッグ　範囲の選択（見出しで行・列、左上の角で全体）\r\n"
        u"Ctrl+A　すべて選択\r\n"
        u"Ctrl+C / Ctrl+X / Ctrl+V　コピー／切り取り／貼り付け（タブ区切り、表計算ソフトと共通）\r\n"
        u"Delete　範囲を空にします（0 として保存）\r\n"
        u"Ctrl+Enter　入力した値で範囲全体を埋めます\r\n"
        u"F4　色パレット：1～9 と 101～116 から選んだ色を範囲に設定します\r\n"
        u"Ctrl+Z / Ctrl+Y　元に戻す／やり直し（表ごと、閉じるまで）\r\n"
        u"右クリック、Shift+F10、アプリケーションキー　メニュー\r\n"
        u"\r\n"
        u"■ 表とウィンドウ\r\n"
        u"Ctrl+Tab / Ctrl+Shift+Tab、Ctrl+PageDown / Ctrl+PageUp　次／前の表\r\n"
        u"Tab / Shift+Tab　次／前の項目へ\r\n"
        u"タブにマウスを置くと、その表のコメントが出ます。\r\n"
        u"ウィンドウは大きさを変えたり最大化したりできます。システムメニューの「表全体が見えるサイズ」で、"
        u"16 × 16 のセルがすべて見える大きさになります。大きさと位置は次回も同じです。\r\n";
}
