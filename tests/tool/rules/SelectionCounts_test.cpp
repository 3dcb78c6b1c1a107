// The counts of the selection and the live number: over many generated drawings, tables and
// option sets, the number the window shows is exactly what OK recolours, and the report's lines
// add up to the console's summary. Layer names and states as the host appends them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/FakeView.h"
#include "tests/tool/rules/DrawingGen.h"
#include "tool/console/Console.h"
#include "tool/rules/SelectionCounts.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::TDrawingGen;
using testutil::WriteBytes;

namespace {

// A random table, pasted over the whole grid as a user would.
void ShowTable(Harness& h, std::mt19937& rng) {
    static const int Values[] = {0, 0, 0, 1, 2, 3, 5, 9, 101, 356};
    UnicodeString text;
    for (int g = 1; g <= 16; ++g) {
        for (int c = 1; c <= 16; ++c) {
            if (c > 1) text += u'\t';
            text += IntToStrS(Values[std::uniform_int_distribution<int>(0, 9)(rng)]);
        }
        text += u"\r\n";
    }
    h.view.selection = SelectAllCells();
    h.form.GridPaste(text);
}

int Sum(const TKindCounts& n) {
    int s = 0;
    for (int k : n) s += k;
    return s;
}

}  // namespace

TEST(SelectionCounts, TheLiveNumberIsWhatOkRecolours) {
    std::mt19937 rng(846);
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        const std::string drawing = TDrawingGen(seed).Make();
        for (int round = 0; round < 6; ++round) {
            Harness h;
            WriteBytes(h.Temp(), drawing);
            h.form.FormShow();
            ASSERT_NE(h.form.Counts, nullptr);
            ShowTable(h, rng);
            for (int n = 1; n <= 5; ++n) h.form.SetOption(n, (rng() & 1) != 0);
            TTableValues lay;
            h.form.ShownValues(lay);
            const int live = h.form.Counts->Changed(lay, h.form.ShownOptions());
            int byLayer = 0;
            for (int n : h.form.Counts->ChangedByLayer(lay, h.form.ShownOptions())) byLayer += n;
            const int entities = h.form.JG->EntN - h.form.JG->EntBlkN;
            EXPECT_EQ(h.form.Counts->Entities(), entities);
            UnicodeString tail = u"で変わる ";
            tail += IntToStrS(live);
            EXPECT_NE(h.form.LiveCountText().find(tail), UnicodeString::npos)
                << testutil::U8(h.form.LiveCountText());

            h.form.Button1Click();
            EXPECT_EQ(live, Sum(h.form.Outcome.Recoloured)) << "round " << round;
            EXPECT_EQ(byLayer, live);
        }
    }
}

TEST(SelectionCounts, StatusFollowsEditsOptionsTabsAndClearBesideTheProblemLine) {
    Harness h;
    WriteBytes(h.Temp(), "hq\r\nlg0\r\nly2\r\nlc5\r\n#\r\n 0 0 1 1\r\n 0 0 2 2\r\npt 1 1\r\n");
    h.form.FormShow();
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 0"));
    h.form.CellEdited(3, 1, u"7");
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 2"));
    h.view.ClickOption(1);
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 3"));
    h.form.CellEdited(3, 1, u"5");   // the lines' colour: only the point (colour 1) changes
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 1"));
    h.form.CellEdited(3, 1, u"6");
    h.view.ClickTab(4);           // table 5 is empty
    EXPECT_EQ(h.view.status, U("選択 3 要素・表⑤ で変わる 0"));
    h.view.ClickTab(0);
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 3"));
    h.form.Button3Click();        // Clear, answered Yes
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 0"));
    h.form.Undo();
    EXPECT_EQ(h.view.status, U("選択 3 要素・表① で変わる 3"));

    Harness unreadable;
    UnreadableFile temp(unreadable.Temp(), "hq\r\n 0 0 1 1\r\n");
    unreadable.form.FormShow();
    unreadable.form.CellEdited(1, 1, u"3");
    EXPECT_EQ(unreadable.view.status, U("選択 0 要素・表① で変わる 0"));
    EXPECT_EQ(unreadable.view.problem, U("JWC_TEMP.TXT を読み込めません（変換表だけを保存します）"));
}

// The host appends, after the entities and a second "#", every group's and layer's state and
// name ("#gn" in the menu entry).
const char NamedDrawing[] =
    "\xEF\xBB\xBFhq\r\nlg1\r\nly5\r\nlc2\r\nlt1\r\n#\r\n"
    "lg1\r\nly5\r\nlc3\r\n 0 0 10 0\r\nly6\r\n 0 0 0 10\r\nch 1 1 2 0 \"文字\r\n#\r\n"
    "lg0 11\r\nlgn一階\r\nly0 11\r\nlyn壁 芯\r\nly1 01\r\nlyn\r\nly2 00\r\nlyn寸法 #1\r\n"
    "lg1 11\r\nlgn二階\r\nly5 11\r\nlyn建具\r\nly6 21\r\nlyn通り芯\r\nly7 99\r\nlynｶﾅ\r\n"
    "lg2 01\r\nlgn外構\r\nly0 11\r\nlyn植栽\r\n";

TEST(SelectionCounts, NamesAndStatesFromTheHostAreShownAndNeverWrittenBack) {
    Harness h;
    WriteBytes(h.Temp(), NamedDrawing);
    h.form.FormShow();
    const TLayerInfo& info = h.view.layerInfo;
    EXPECT_EQ(info.groupName[0], U("一階"));
    EXPECT_EQ(info.groupName[1], U("二階"));
    EXPECT_EQ(info.layerName[0 * 16 + 0], U("壁 芯"));
    EXPECT_EQ(info.layerName[0 * 16 + 2], U("寸法 #1"));
    EXPECT_EQ(info.layerName[1 * 16 + 7], U("ｶﾅ"));
    EXPECT_EQ(info.writeLayer, 1 * 16 + 5);   // the header's, not the block's last lines
    struct Case { int layer; TLayerUse use; };
    for (const Case c : {Case{0x00, TLayerUse::Open}, Case{0x01, TLayerUse::ShownOnly},
                         Case{0x02, TLayerUse::Hidden}, Case{0x03, TLayerUse::Unknown},
                         Case{0x15, TLayerUse::Open}, Case{0x16, TLayerUse::Protected},
                         Case{0x17, TLayerUse::Open},   // a state of no known meaning
                         Case{0x20, TLayerUse::GroupShut}, Case{0x30, TLayerUse::Unknown}})
        EXPECT_EQ(info.use[c.layer], c.use) << std::hex << c.layer;
    EXPECT_EQ(info.count[0x15], 1);
    EXPECT_EQ(info.count[0x16], 2);   // a line and a text
    EXPECT_EQ(info.count[0x00], 0);

    h.form.CellEdited(6, 2, u"7");       // group 1, layer 5
    h.form.CellFocused(6, 2);
    EXPECT_EQ(h.view.cellInfo, U("1-5 二階／建具（書込レイヤ）：線 1　線色 3 → 7"));
    h.form.CellFocused(7, 2);
    EXPECT_EQ(h.view.cellInfo, U("1-6 二階／通り芯（プロテクト）：線 1・文字 1　線色 2・3 → 変えない"));
    h.form.CellFocused(1, 1);
    EXPECT_EQ(h.view.cellInfo, U("0-0 一階／壁 芯：選択なし → 変えない"));

    h.form.Button1Click();
    const std::string out = ReadBytes(h.Temp());
    EXPECT_EQ(out.find("lgn"), std::string::npos);
    EXPECT_EQ(out.find("lyn"), std::string::npos);
    // The closing lines give back the header's layer group and layer.
    EXPECT_EQ(out.rfind("\xEF\xBB\xBFhd\r\nlg1\r\nly5\r\nlc7\r\n", 0), 0u) << out;
    EXPECT_TRUE(out.ends_with("\r\nly5\r\n")) << out;
    for (const char* gone : {"lg0", "lg2", "ly0", "ly7"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;
}

TEST(SelectionCounts, WithoutTheBlockNoNameIsShownAndNoLayerIsMarked) {
    Harness h;
    WriteBytes(h.Temp(), "hq\r\nlg0\r\nly0\r\n#\r\n 0 0 1 1\r\n");
    h.form.FormShow();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(h.view.layerInfo.use[i], TLayerUse::Unknown);
        EXPECT_EQ(h.view.layerInfo.layerName[i], u"");
    }
    h.form.CellFocused(1, 1);
    EXPECT_EQ(h.view.cellInfo, U("0-0（書込レイヤ）：線 1　線色 1 → 変えない"));
}
