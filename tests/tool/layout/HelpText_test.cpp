// What the window tells on request: a tab's tooltip with its table's comment, and the help text.
#include <gtest/gtest.h>

#include "tests/FakeView.h"
#include "tool/layout/HelpText.h"

TEST(HelpText, TabTipShowsTheTablesCommentTheShownOneAsTyped) {
    Harness h;
    h.form.LayTbl[1].Comment = u"壁・建具";
    h.form.LayTbl[3].Comment = u"stored, not shown";
    h.view.tab = 2;
    h.view.TypeComment(u"typed just now");  // the shown table's comment is the box's, not yet stored
    EXPECT_EQ(h.form.TabTip(0), u"表①：壁・建具");
    EXPECT_EQ(h.form.TabTip(1), u"表②（コメントなし）");
    EXPECT_EQ(h.form.TabTip(2), u"表③：typed just now");
    EXPECT_EQ(h.form.TabTip(19), u"表⑳（コメントなし）");
    EXPECT_EQ(h.form.TabTip(20), u"");
    EXPECT_EQ(h.form.TabTip(-1), u"");
}

TEST(HelpText, BeginsWithTheVersionAndNamesEveryKeyTheWindowTakes) {
    const UnicodeString text = HelpText();
    const UnicodeString version = u"t846 バージョン " + testutil::U(T846_VERSION);
    EXPECT_EQ(text.rfind(version, 0), 0u);
    for (const char16_t* key : {u"F1", u"F2", u"F4", u"Ctrl+Tab", u"Ctrl+Shift+Tab", u"Ctrl+PageDown",
                                u"Ctrl+PageUp", u"Alt+Y", u"Alt+N", u"Alt+P", u"Ctrl+O", u"Ctrl+Shift+Delete",
                                u"Ctrl+Enter", u"Ctrl+Z", u"Ctrl+C", u"Ctrl+V", u"Shift+F10",
                                u"ＯＫ", u"キャンセル", u"プレビュー", u"内容クリア", u"JWF読込み"})
        EXPECT_NE(text.find(key), UnicodeString::npos) << testutil::U8(key);
}
