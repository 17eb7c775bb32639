#pragma once

#include "grcustomband.h"
#include "grreportpanel.h"

#include <QMap>
#include <memory>

class TGRQueryBreak;

// A horizontal strip of a band layout: page header, header, detail,
// sub-detail, summary, footer or page footer. It carries report objects and
// follows its link band on the page; the master stacks the bands.
class TGRBand : public TGRCustomBand {
    Q_OBJECT
public:
    enum TKind : quint8 {
        bkPageHeader = 0, bkHeader = 1, bkPageFooter = 2, bkFooter = 3, bkDetail = 4, bkSubDetail = 5, bkSummary = 6
    };

    Q_INVOKABLE explicit TGRBand(QWidget* parent = nullptr);
    ~TGRBand() override;

    quint8 Kind() const { return m_kind; }
    void SetKind(quint8 kind);
    QString Caption() const { return m_caption; }
    QString GetCaption(bool withLink) const;
    int SubDetailLevel() const;
    void UpdateCaption();
    static int KindOrder(quint8 kind);

    TGRBand* LinkBand() const { return m_linkBand; }
    void SetLinkBand(TGRBand* value);
    virtual TGRBand* AddLinkedBand(const QMetaObject* bandClass, quint8 kind);
    TGRBand* GetLinkedBand(int index) const;
    int LinkedBandCount() const { return m_linked.size(); }

    TGRReportLabelPanelList* Objects() const { return m_objects.get(); }
    TGRCustomReportPanel* GetPanel(int index) const { return m_objects->Item(index); }
    int PanelCount() const { return m_objects->Count(); }

    bool Settled() const { return m_settled; }
    QString PrintIf;
    quint8 AfterPrint = 0;
    quint8 BeforePrint = 0;
    quint8 PrintOption = 0;

    static int LastLine(const TGRBand* band, bool withChildren);
    static TGRCustomReportPanel* CreatePanel(TGRBand* band, const QMetaObject* panelClass, int column, int line);
    static TGRCustomReportPanel* CreateDroppedPanel(TGRBand* band, const QMetaObject* panelClass);
    static void NotifyPanelChange(TGRBand* band, TGRCustomReportPanel* panel, int code);
    static void SelectPanel(TGRBand* band, TGRCustomReportPanel* panel);

    void SyncWithMaster() override;
    void ApplyKindColor();
    void PanelMessage(int code, TGRCustomReportPanel* panel) override;
    void BandMessage(int code, TGRCustomBand* band) override;
    void Restack(bool force) override;
    // The placement request arrived: take the band's line on the page.
    void Place();

    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;
    void PaintBorders(QPainter& painter) override;

    void DragOver(QObject* source, int x, int y, int state, bool& accept) override;
    void DragDrop(QObject* source, int x, int y) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    quint8 m_kind = 0;
    QString m_caption;
    TGRBand* m_linkBand = nullptr;
    // By kind order: at most one linked band of each.
    QMap<int, TGRBand*> m_linked;
    std::unique_ptr<TGRReportLabelPanelList> m_objects;
    bool m_settled = true;
    bool m_placementPosted = false;
};

// A band tied to a level (break) of the report's query; the layout screen
// creates every band of this class.
class TGRBreakBand : public TGRBand {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRBreakBand(QWidget* parent = nullptr);
    TGRQueryBreak* QueryBreak() const { return m_queryBreak; }
    void SetQueryBreak(TGRQueryBreak* value);
    // The break's ID as read, kept for a page that has no query to resolve it.
    QString QueryBreakID() const;
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;

private:
    TGRQueryBreak* m_queryBreak = nullptr;
    QString m_queryBreakID;
};

// The bands of a master, in attach order.
class TGRBandList final : public TGRSizeablePanelList {
public:
    explicit TGRBandList(TGRMasterBand* master = nullptr) : m_master(master) {}
    TGRMasterBand* Master() const { return m_master; }
    TGRBand* Item(int index) const { return dynamic_cast<TGRBand*>(GetItem(index)); }
    void SaveToXML(TGRXMLProp* parent);
    void LoadFromXML(TGRXMLProp* bands);
    // Compared exactly, searching from the last band.
    int IndexOfID(const QString& id) const;
    TGRBand* FindByID(const QString& id) const;

private:
    TGRMasterBand* m_master;
};
