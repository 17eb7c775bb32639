#pragma once

#include "grsizeablepanel.h"

#include <QByteArray>
#include <QImage>
#include <functional>

class QLabel;
class TGRBand;
class TGRCustomBand;
class TGRMasterBand;
class TGRQueryColumn;
class TGRQueryParam;

// A report object on a band: a fixed text, a macro, a query column, a
// picture or a parameter. It fills itself with its inner label or image,
// reports its changes to its band by panel codes and saves itself under the
// band's "Controls".
class TGRCustomReportPanel : public TGRSizeablePanel {
    Q_OBJECT
public:
    explicit TGRCustomReportPanel(QWidget* parent = nullptr);
    ~TGRCustomReportPanel() override;

    QString KindCaption() const { return m_kindCaption; }
    TGRCustomBand* Band() const { return m_band; }
    void SetBand(TGRCustomBand* band);
    TGRMasterBand* Master() const;
    QWidget* InnerControl() const { return m_inner; }
    void SetInnerControl(QWidget* control);

    virtual QString Text() const { return m_text; }
    virtual void SetText(const QString& value);

    QString FuncCode;
    QString objName;
    // The layout screen opens the object's editor on a double click.
    std::function<void(TGRCustomReportPanel* panel)> OnDblClick;
    qint32 BorderColor = 16711680;
    qint32 FocusColor = grdesign::kInfoBk;

    const TGRLayoutFont& Font() const { return m_font; }
    void SetFont(const TGRLayoutFont& font);

    void Activate(bool force = false);
    void Deactivate();
    bool IsActive() const;
    // The place in the master's object list (the band's without master); -1
    // when not attached.
    int GetIndex() const;

    virtual void AdjustInnerControl();
    // The master has cleared its selection field; the object returns to its
    // parent's colour and reports 1382.
    void DropSelection();

    void MouseDown(Qt::MouseButton button, int x, int y) override;
    void MouseUp(Qt::MouseButton button, int x, int y) override;
    void KeyDown(int key, Qt::KeyboardModifiers shift) override;
    void PaintBorders(QPainter& painter) override;
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;

    // The rectangle the border lines run on, through the outer cells' middles.
    QRect BorderRect() const;

protected:
    void Notify(int code);
    void DoResize() override { AdjustInnerControl(); }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The font entries and the border entries read back (step 1).
    void ApplyFontAndBorders(TGRPublishedProps* list);

    QString m_kindCaption;
    QString m_text;
    TGRLayoutFont m_font;
    TGRCustomBand* m_band = nullptr;
    QWidget* m_inner = nullptr;
    bool m_activating = false;
};

class TGRReportLabelPanel : public TGRCustomReportPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRReportLabelPanel(QWidget* parent = nullptr);
    bool IsMacro = false;
    QLabel* Label() const;
    // 0 left, 1 right, 2 centre.
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int value);
    void SetText(const QString& value) override;
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;

protected:
    // Labels and their kinds add "Texto" (fixed texts only) and "Alinhamento".
    void AddLabelProps(TGRPublishedProps* list, bool withText);
    void ApplyLabelProps(TGRPublishedProps* list);

private:
    int m_alignment = 0;
};

class TGRReportMacroPanel final : public TGRReportLabelPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRReportMacroPanel(QWidget* parent = nullptr);
};

class TGRQueryColumnPanel final : public TGRReportLabelPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRQueryColumnPanel(QWidget* parent = nullptr);
    QString ColumnID;
    bool Summarize() const { return m_summarize; }
    // Kept true only for a numeric column (kinds 2 and 3).
    void SetSummarize(bool value);
    quint8 SummaryMethod = 0;  // 0 cleared at each break, 1 never
    TGRQueryColumn* Column() const { return m_column; }
    void SetColumn(TGRQueryColumn* column);
    bool Numeric() const;
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;

private:
    bool m_summarize = false;
    TGRQueryColumn* m_column = nullptr;
};

class TGRReportImagePanel final : public TGRCustomReportPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRReportImagePanel(QWidget* parent = nullptr);
    QString FileName;
    const QImage& Picture() const { return m_picture; }
    // Throws EKxError when the file is no picture; the panel keeps its own.
    void LoadImageFile(const QString& fileName);
    // The picture as PNG bytes in hexadecimal text, as the layout reader reads it.
    QString GetImageData() const;
    void SetImageData(const QString& text);
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;

private:
    void SetPicture(const QImage& image, const QByteArray& png);
    QImage m_picture;
    QByteArray m_png;
};

class TGRReportParamPanel final : public TGRReportLabelPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGRReportParamPanel(QWidget* parent = nullptr);
    QString ParamID;
    QString ValueIndex;
    TGRQueryParam* Param() const { return m_param; }
    void SetParam(TGRQueryParam* param);
    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;
    TGRPublishedProps* GetPublishedProps() override;
    void SetPublishedProps(TGRPublishedProps* list) override;

private:
    TGRQueryParam* m_param = nullptr;
};

// The report objects of a band (or every object of a master), in attach order.
class TGRReportLabelPanelList final : public TGRSizeablePanelList {
public:
    explicit TGRReportLabelPanelList(TGRBand* band = nullptr) : m_band(band) {}
    TGRBand* Band() const { return m_band; }
    TGRCustomReportPanel* Item(int index) const { return dynamic_cast<TGRCustomReportPanel*>(GetItem(index)); }
    void SaveToXML(TGRXMLProp* parent);
    // Every element of "Controls", created on the owning band and read;
    // throws EKxError for a class that is no report object.
    void LoadFromXML(TGRXMLProp* controls);
    static const QMetaObject* ClassByName(const QString& name);

private:
    TGRBand* m_band;
};
