#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TGRQuery;
class TGRQueryBreak;
class TGRQueryColumn;
class TGRQueryParam;
class TGRXMLLayoutBand;
class TGRXMLLayoutReader;
class TGRXMLProp;

// The four edges of a band or an object (0 top, 1 bottom, 2 left, 3 right).
struct TGRBorders {
    bool Edges[4] = {false, false, false, false};
    int Width = 1;
    qint32 Color = 0;  // BGR, as the layouts store colours
    bool Top() const { return Edges[0]; }
    bool Bottom() const { return Edges[1]; }
    bool Left() const { return Edges[2]; }
    bool Right() const { return Edges[3]; }
    bool Any() const { return Edges[0] || Edges[1] || Edges[2] || Edges[3]; }

    // The design surface's panels hear of every change to a different value;
    // the reader's copies have no one to tell and only store.
    std::function<void()> OnChanged;
    void SetEdge(int index, bool value)
    {
        if (index >= 0 && index < 4 && Edges[index] != value) {
            Edges[index] = value;
            Changed();
        }
    }
    void SetWidth(int value)
    {
        if (Width != value) {
            Width = value;
            Changed();
        }
    }
    void SetColor(qint32 value)
    {
        if (Color != value) {
            Color = value;
            Changed();
        }
    }
    void Changed()
    {
        if (OnChanged)
            OnChanged();
    }
};

struct TGRLayoutFont {
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    qint32 Color = 0;  // BGR
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TGRLayoutFont&) const = default;
};

class TGRXMLLayoutPanel;

class TGRXMLLayoutPanelList final : public TGRObjectChildList {
public:
    explicit TGRXMLLayoutPanelList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQuery* Query = nullptr;
    TGRXMLLayoutPanel* AddPanel();
    TGRXMLLayoutPanel* Item(int index) const;
    // The last object whose trimmed name equals the trimmed name, any case; -1 when none.
    int IndexOfName(const QString& name) const;
    TGRXMLLayoutPanel* FindByName(const QString& name) const;
};

// One report object of a band as the renderers read it.
class TGRXMLLayoutPanel final : public TGRObjectChild {
public:
    enum TKind : quint8 { pkLabel = 0, pkMacro = 1, pkColumn = 2, pkImage = 3, pkParam = 4 };

    explicit TGRXMLLayoutPanel(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    TKind Kind = pkLabel;
    QString ClassName;
    int X_Pos = 0;
    int Y_Pos = 0;
    int X_Size = 0;
    int Y_Size = 0;
    QString Text;
    TGRLayoutFont Font;
    TGRQuery* Query = nullptr;
    quint8 Alignment = 0;  // 0 left, 1 right, 2 centre
    QString Function_Code;
    QString Object_Name;
    TGRBorders Borders;
    bool IsMacro = false;
    TGRQueryColumn* QueryColumn = nullptr;
    bool Summarize = false;
    quint8 SummaryMethod = 0;  // 0 cleared at each break, 1 never
    // The picture's encoded bytes (PNG) as the layout stores them.
    QByteArray Picture;
    TGRQueryParam* Param = nullptr;
    QString ValueIndex;
    QVariant Value;

    // Throws EKxError for a class that is no report object.
    void SetClassName(const QString& name);
    // False when the object's column or parameter is not in the query: the
    // caller frees it.
    bool LoadFromXML(TGRXMLProp* element);
    void SetValue(const QVariant& value);
};

class TGRXMLLayoutBandList final : public TGRObjectChildList {
public:
    explicit TGRXMLLayoutBandList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQuery* Query = nullptr;
    TGRXMLLayoutBand* AddBand();
    TGRXMLLayoutBand* Item(int index) const;
    // The first band of the type (and, when given, of that link); nil when none.
    TGRXMLLayoutBand* FindBand(int bandType, const TGRXMLLayoutBand* link = nullptr) const;
    TGRXMLLayoutBand* PageHeader();
    TGRXMLLayoutBand* PageFooter();
    void ForgetPageBands();

private:
    TGRXMLLayoutBand* m_pageHeader = nullptr;
    TGRXMLLayoutBand* m_pageFooter = nullptr;
    bool m_pageFooterSought = false;
};

class TGRXMLLayoutBand final : public TGRObjectChild {
public:
    enum TBandType : quint8 {
        btPageHeader = 0, btHeader = 1, btPageFooter = 2, btFooter = 3, btDetail = 4, btSubDetail = 5, btSummary = 6
    };
    enum TLinkRole { lrHeader = 0, lrFooter = 1, lrSummary = 2, lrSubDetail = 3 };

    explicit TGRXMLLayoutBand(TGRObject* boss = nullptr);
    ~TGRXMLLayoutBand() override;
    QString ClassName;
    int Lines = 0;
    int Columns = 0;
    quint8 BandType = 0;
    TGRXMLLayoutPanelList* Objects() const { return m_objects.get(); }
    TGRBorders Borders;
    QString PrintIF;
    quint8 PrintOption = 0;
    quint8 AfterPrintBand = 0;
    quint8 BeforePrintBand = 0;
    TGRXMLLayoutBand* LinkBand = nullptr;
    TGRQuery* Query = nullptr;
    TGRQueryBreak* QueryBreak = nullptr;
    TGRXMLLayoutPanelList* Summaries() const { return m_summaries.get(); }
    TGRXMLLayoutReader* Reader = nullptr;

    void LoadFromXML(TGRXMLProp* element);
    TGRXMLLayoutBand* GetLinkedBand(int role);
    TGRXMLLayoutBand* FindColumnBand(const TGRQueryColumn* column);

private:
    std::unique_ptr<TGRXMLLayoutPanelList> m_objects;
    std::unique_ptr<TGRXMLLayoutPanelList> m_summaries;
    TGRXMLLayoutBand* m_linked[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_linkedFound[4] = {false, false, false, false};
};

// The run-time model of a band layout (GRLAYOUT.DATA) bound to its query:
// the page grid, the bands and their objects, without any control.
class TGRXMLLayoutReader final : public TGRObject {
public:
    explicit TGRXMLLayoutReader(TGRObject* boss = nullptr);
    ~TGRXMLLayoutReader() override;

    TGRQuery* Query() const { return m_query; }
    void SetQuery(TGRQuery* query);
    // Throws EKxError without a query, for an unknown object class and for
    // text that is no XML.
    void Load(const QString& xml);

    int Lines = 0;
    int Columns = 0;
    struct {
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
    } PrintArea;
    quint8 PaperType = 0;        // 1 A4, 2 Letter, other the printer's
    quint8 PageOrientation = 0;  // 0 portrait, 1 landscape

    TGRXMLLayoutBandList* Bands() const { return m_bands.get(); }
    TGRXMLLayoutPanelList* Objects() const { return m_objects.get(); }
    TGRXMLLayoutBandList* PageStartBands() const { return m_pageStart.get(); }
    TGRXMLLayoutBandList* PageEndBands() const { return m_pageEnd.get(); }

    void CollectSummaries();
    void CollectPageBands();

private:
    void Clear();

    TGRQuery* m_query = nullptr;
    std::unique_ptr<TGRXMLLayoutPanelList> m_objects;
    std::unique_ptr<TGRXMLLayoutBandList> m_pageStart;
    std::unique_ptr<TGRXMLLayoutBandList> m_pageEnd;
    std::unique_ptr<TGRXMLLayoutBandList> m_bands;
};
