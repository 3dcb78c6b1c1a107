// What the window tells about the selection: layer names and states, where the selected
// entities lie, the focused cell's line and the live count of what OK would recolour.
#include "tool/Unit1.h"

#include "tool/rules/TableFile.h"

namespace {

// A state as the host writes it: tens digit 1 editable, 0 not, 2/3/6/7 protected; units digit
// 1 shown, 0 hidden. A value outside these counts as editable and shown.
TLayerUse UseOf(int state) {
    if (state == 11) return TLayerUse::Open;
    if (state == 1) return TLayerUse::ShownOnly;
    if (state == 0) return TLayerUse::Hidden;
    const int tens = state / 10, units = state % 10;
    if ((tens == 2 || tens == 3 || tens == 6 || tens == 7) && (units == 0 || units == 1))
        return TLayerUse::Protected;
    return TLayerUse::Open;
}

// 1234567 -> "1,234,567"
UnicodeString Grouped(int n) {
    UnicodeString digits = IntToStrS(n < 0 ? -n : n), s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += u',';
        s += digits[i];
    }
    return n < 0 ? u"-" + s : s;
}

UnicodeString ColourName(int col) {
    if (col == TColourClass::OtherColour) return u"他";
    if (col == 10) return u"任意色";
    return IntToStrS(col);
}

const char16_t* UseNote(TLayerUse use) {
    switch (use) {
    case TLayerUse::ShownOnly: return u"（表示のみ）";
    case TLayerUse::Hidden: return u"（非表示）";
    case TLayerUse::Protected: return u"（プロテクト）";
    case TLayerUse::GroupShut: return u"（グループ編集不可）";
    default: return u"";
    }
}

}  // namespace

UnicodeString TForm1::LiveCountText() {
    if (!Counts) return {};
    const TEffectiveTable& effective = ShownEffective();
    const int tab = view.TabIndex();
    return u"選択 " + Grouped(Counts->Entities()) + u" 要素・表" +
           (tab >= 0 && tab < 20 ? Form1Text::TabMark[tab] : u"") + u" で変わる " +
           Grouped(Counts->Changed(effective.lay, ShownOptions()));
}

// The status line, unless a note of the last edit stands there: the live count (the problems of
// the start-up have a line of their own); and the focused cell's line, whose table colour may
// have changed too. Rules on a drawing without names match only through "*": the line says so.
void TForm1::ShowLiveCount() {
    if (!editStatusShown_ && Counts) {
        UnicodeString text = LiveCountText();
        if (!shown_.rules.empty() && !DrawingHasNames()) {
            text += u"　";
            text += NoNamesMessage();
        }
        view.SetStatus(text);
    }
    if (infoCol_ > 0) CellFocused(infoCol_, infoRow_);
}

void TForm1::SetOption(int n, bool on) {
    shown_.options.Set(n, on);
    view.SetOption(n, on);
}

void TForm1::OptionClicked(int n, bool on) {
    shown_.options.Set(n, on);
    ShowLiveCount();
    if (OnGridChanged) OnGridChanged();
}

void TForm1::CellFocused(int col, int row) {
    infoCol_ = col;
    infoRow_ = row;
    if (col < 1 || col > 16 || row < 1 || row > 16) {
        view.SetCellInfo({});
        return;
    }
    view.SetCellInfo(CellInfoText(row - 1, col - 1));
}

TLayerInfo TForm1::LayerInfo() const {
    TLayerInfo info;
    if (!JG) return info;
    const TJGdata& jg = *JG;
    for (int g = 0; g < 16; ++g) info.groupName[g] = jg.LGrpName[g];
    for (int i = 0; i < 256; ++i) {
        info.layerName[i] = jg.LayName[i];
        if (Counts) info.count[i] = Counts->TotalOnLayer(i);
        const int g = i / 16;
        const TLayerUse group = jg.LGrpStatRead[g] ? UseOf(jg.LGrpStat[g]) : TLayerUse::Unknown;
        if (group != TLayerUse::Unknown && group != TLayerUse::Open)
            info.use[i] = TLayerUse::GroupShut;
        else
            info.use[i] = jg.LayStatRead[i] ? UseOf(jg.LayStat[i]) : TLayerUse::Unknown;
    }
    if (Outcome.TempState == TTempState::Read) info.writeLayer = (jg.CurLGrp & 15) * 16 + (jg.CurLay & 15);
    return info;
}

// "0-5 一階平面／壁：線 20・円 2　線色 1・2 → 6"
UnicodeString TForm1::CellInfoText(int group, int layer) {
    const int i = group * 16 + layer;
    const TLayerInfo& info = layerInfo_;   // made once, after reading
    UnicodeString s;
    s += char16_t(HexDigits[group]);
    s += u'-';
    s += char16_t(HexDigits[layer]);
    const UnicodeString& gn = info.groupName[group];
    const UnicodeString& ln = info.layerName[i];
    if (!gn.empty() || !ln.empty()) s += u" " + gn + u"／" + ln;
    if (i == info.writeLayer) s += u"（書込レイヤ）";
    s += UseNote(info.use[i]);
    s += u"：";

    UnicodeString kinds;
    if (Counts) {
        const auto& byKind = Counts->OnLayer(i);
        for (int k = 0; k < CountKinds; ++k) {
            if (byKind[k] == 0) continue;
            if (!kinds.empty()) kinds += u"・";
            kinds += UnicodeString(CountKindRow(static_cast<TCountKind>(k)).name) + u" " + Grouped(byKind[k]);
        }
    }
    if (kinds.empty()) {
        s += u"選択なし";
    } else {
        s += kinds;
        // The colours these entities have now, in ascending order.
        bool seen[TColourClass::OtherColour + 1]{};
        for (const TColourClass& c : Counts->Classes())
            if (c.layer == i) seen[c.col] = true;
        UnicodeString cols;
        for (int col = 0; col <= TColourClass::OtherColour; ++col) {
            if (!seen[col]) continue;
            if (!cols.empty()) cols += u"・";
            cols += ColourName(col);
        }
        s += u"　線色 " + cols;
    }
    const TEffectiveTable& effective = ShownEffective();
    const int rule = effective.rule[group][layer];
    const int v = effective.lay[group][layer];
    if (rule >= 0 && rule < static_cast<int>(shown_.rules.size())) {
        s += u"　";
        s += RuleCellText(shown_.rules[rule]);
    } else {
        s += v > 0 ? u" → " + IntToStrS(v) : UnicodeString(u" → 変えない");
    }
    return s;
}
