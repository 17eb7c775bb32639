#pragma once

#include "grband.h"
#include "grrulepanel.h"
#include "grxmlreader.h"

#include <QPointer>

#include <functional>

class TGRQuery;

enum TGRPaper { ppPersonalized = 0, ppA4 = 1, ppLetter = 2 };
enum TGRPageOrientation { oPortrait = 0, oLandScape = 1 };
enum TGRRules { rpHorizontal, rpVertical, rpBoth, rpNone };

class TGRMasterBand;

// The page border in grid cells: Top (0), Bottom (1), Left (2), Right (3).
class TGRPageBorderConstraints {
public:
    explicit TGRPageBorderConstraints(TGRMasterBand* master) : m_master(master) {}
    int Value(int index) const { return m_values[index]; }
    void SetValue(int index, int value);
    int Top() const { return m_values[0]; }
    int Bottom() const { return m_values[1]; }
    int Left() const { return m_values[2]; }
    int Right() const { return m_values[3]; }
    void SetTop(int v) { SetValue(0, v); }
    void SetBottom(int v) { SetValue(1, v); }
    void SetLeft(int v) { SetValue(2, v); }
    void SetRight(int v) { SetValue(3, v); }
    qint32 Color() const { return m_color; }
    void SetColor(qint32 value);
    void Changed();

private:
    TGRMasterBand* m_master;
    int m_values[4] = {0, 0, 0, 0};
    qint32 m_color = 0;
};

// The printable area in master cells: 0 top line, 1 bottom line, 2 left
// column, 3 right column, 4 line count, 5 column count.
class TGRPrintArea {
public:
    enum { paTop = 0, paBottom = 1, paLeft = 2, paRight = 3, paLines = 4, paCols = 5 };
    int GetValue(int index) const { return index >= 0 && index < 6 ? m_values[index] : 0; }
    void SetValue(int index, int value)
    {
        if (index >= 0 && index < 6)
            m_values[index] = value;
    }

private:
    int m_values[6] = {0, 0, 0, 0, 0, 0};
};

// The page of a band layout: a grid sized like the paper whose children are
// the bands. It keeps the bands and every report object, the page border
// and print area, the rulers and frame, the one selected object, reports
// every change by its codes and turns the layout into XML text and back.
class TGRMasterBand : public TGRCustomBand {
    Q_OBJECT
public:
    using TPanelChangeEvent = std::function<void(TGRCustomReportPanel* panel, int event)>;
    using TBandChangeEvent = std::function<void(TGRCustomBand* band, int event)>;

    explicit TGRMasterBand(QWidget* parent = nullptr);
    ~TGRMasterBand() override;

    // The screen's pixels per inch the paper is sized at; tests fix 96.
    static int PixelsPerInch();
    static void SetPixelsPerInch(int value);

    // Sets the parent of the page and of its frame and rulers.
    void SetParentWidget(QWidget* parent);

    TGRCustomReportPanel* ActivePanel() const { return m_activePanel; }
    void SetActivePanel(TGRCustomReportPanel* value);
    // The object's side of a deactivation: the field alone, no events.
    void ClearActiveField() { m_activePanel = nullptr; }

    TGRRules Rules() const { return m_rules; }
    void SetRules(TGRRules value);
    qint32 RuleSpaceColor() const { return m_ruleSpaceColor; }
    void SetRuleSpaceColor(qint32 value);
    qint32 RuleIntervalColor() const { return m_ruleIntervalColor; }
    void SetRuleIntervalColor(qint32 value);
    qint32 RuleColor() const { return m_ruleColor; }
    void SetRuleColor(qint32 value);
    qint32 BorderColor() const { return m_borderColor; }
    void SetBorderColor(qint32 value);
    qint32 BandHeaderColor() const { return m_bandColors[0]; }
    qint32 BandFooterColor() const { return m_bandColors[1]; }
    qint32 BandDetailColor() const { return m_bandColors[2]; }
    qint32 BandSubDetailColor() const { return m_bandColors[3]; }
    qint32 BandSummaryColor() const { return m_bandColors[4]; }
    void SetBandHeaderColor(qint32 v) { SetBandColor(0, v); }
    void SetBandFooterColor(qint32 v) { SetBandColor(1, v); }
    void SetBandDetailColor(qint32 v) { SetBandColor(2, v); }
    void SetBandSubDetailColor(qint32 v) { SetBandColor(3, v); }
    void SetBandSummaryColor(qint32 v) { SetBandColor(4, v); }

    TGRPaper Paper() const { return m_paper; }
    void SetPaper(TGRPaper value);
    TGRPageOrientation PageOrientation() const { return m_orientation; }
    void SetPageOrientation(TGRPageOrientation value);
    TGRPageBorderConstraints* PageBorder() const { return m_pageBorder.get(); }
    const TGRPrintArea& PrintArea() const { return m_printArea; }
    // The page-border lines in pixels; 0 when not drawn.
    int BorderLeftX() const { return m_borderLines[0]; }
    int BorderTopY() const { return m_borderLines[1]; }
    int BorderRightX() const { return m_borderLines[2]; }
    int BorderBottomY() const { return m_borderLines[3]; }
    // How many times the print area was computed; a burst of requests counts once.
    int PrintAreaComputations() const { return m_printAreaComputations; }

    TPanelChangeEvent OnPanelChange;
    TBandChangeEvent OnBandChange;

    TGRBandList* Bands() const { return m_bands.get(); }
    TGRReportLabelPanelList* Objects() const { return m_objects.get(); }
    int BandCount() const { return m_bands->Count(); }
    TGRBand* GetBand(int index) const { return m_bands->Item(index); }
    TGRBand* CreateBand(const QMetaObject* bandClass);
    TGRBand* AddBand(const QMetaObject* bandClass, quint8 kind);
    TGRBand* FindBandByKind(quint8 kind) const;
    void SetBandLinePos(TGRBand* band, int line);
    void Relayout(bool force);
    void BroadcastGridChange();
    QString SaveToText();
    // Throws EKxError, before anything is cleared, for text that is no XML.
    void LoadFromText(const QString& text);
    void ClearLayout();

    TGRRulePanel* VerticalRuler() const { return m_vRuler.data(); }
    TGRRulePanel* HorizontalRuler() const { return m_hRuler.data(); }
    QWidget* Frame() const { return m_frame.data(); }

    void SetPixelsPerCol(int value) override;
    void SetPixelsPerLine(int value) override;
    void SetShowDots(bool value) override;
    void SetDotColor(qint32 value) override;
    void PanelMessage(int code, TGRCustomReportPanel* panel) override;
    void BandMessage(int code, TGRCustomBand* band) override;
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;

    // The page-border request: one recomputation per burst.
    void PageBorderRequest();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void DoResize() override;
    void DoMove() override;
    void ApplyPaperSize();
    void RecomputePageBorder();
    void UpdateRulers();
    void PlaceRulers();
    void PlaceFrame();
    void SetBandColor(int index, qint32 value);
    bool Destroying() const { return m_destroying; }

private:
    std::unique_ptr<TGRBandList> m_bands;
    std::unique_ptr<TGRReportLabelPanelList> m_objects;
    std::unique_ptr<TGRPageBorderConstraints> m_pageBorder;
    std::unique_ptr<TGRXMLReader> m_tree;
    TGRPrintArea m_printArea;
    int m_borderLines[4] = {0, 0, 0, 0};
    TGRCustomReportPanel* m_activePanel = nullptr;
    TGRRules m_rules = rpNone;
    qint32 m_ruleSpaceColor = 8421504;
    qint32 m_ruleIntervalColor = 255;
    qint32 m_ruleColor = 16777215;
    qint32 m_borderColor = 0;
    qint32 m_bandColors[5] = {grdesign::kInfoBk, grdesign::kInfoBk, 16777215, 16777215, 16777215};
    TGRPaper m_paper = ppPersonalized;
    TGRPageOrientation m_orientation = oPortrait;
    // Siblings of the page under its parent, which may free them first.
    QPointer<TGRRulePanel> m_vRuler;
    QPointer<TGRRulePanel> m_hRuler;
    QPointer<QWidget> m_frame;
    bool m_switching = false;
    bool m_relayoutRunning = false;
    bool m_pageBorderIdle = true;
    bool m_destroying = false;
    int m_printAreaComputations = 0;
};

// The page of a stored report: break bands are tied to the query's breaks
// and objects to its columns and parameters when a layout is loaded.
class TGRQueryMasterBand : public TGRMasterBand {
    Q_OBJECT
public:
    explicit TGRQueryMasterBand(QWidget* parent = nullptr) : TGRMasterBand(parent) {}
    TGRQuery* Query() const { return m_query; }
    // Not owned; set before a layout is loaded.
    void SetQuery(TGRQuery* query) { m_query = query; }
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;

private:
    TGRQuery* m_query = nullptr;
};
