#pragma once

#include <QFrame>
#include <QString>
#include <memory>

class QLabel;
class QListWidget;
class TGRMetaData;
class TGRQueryParam;
class TKxDataSet;
class TKxEdit;
class TLookUpForm;

// One parameter on the parameter form: its caption, one masked editor (two
// for a range, with " inicial" and " final" captions) or a list, and beside
// each editor a search over the distinct values of the parameter's column.
// A list parameter's values change only through that search.
class TGRParamPanel final : public QFrame {
    Q_OBJECT
public:
    explicit TGRParamPanel(QWidget* parent = nullptr);
    ~TGRParamPanel() override;

    TGRMetaData* MetaData() const { return m_metaData; }
    // The data set and the searches take its connection.
    void SetMetaData(TGRMetaData* value);
    int LabelWidth() const { return m_labelWidth; }
    // Arranges the controls.
    void SetLabelWidth(int value);
    QString ParamValue() const { return m_paramValue; }
    // A different text rebuilds the controls, both editors showing it.
    void SetParamValue(const QString& value);
    TGRQueryParam* Param() const { return m_param; }
    void SetParam(TGRQueryParam* param);

    void Arrange();
    // A single or range parameter takes its editors' texts; a list keeps its values.
    void ApplyValues();
    void ShowValues();
    // The width of "X" times the column's display width.
    int WantedEditWidth() const;
    // The wider caption of its labels.
    int LabelTextWidth() const;
    QWidget* ParentForm() const;
    bool Built() const { return m_built; }

    static QString SafeFieldName(const QString& text);
    QString LookupExpression(const QString& columnName) const;
    void ConfigureLookup(TLookUpForm* lookup, QWidget* editor);
    // After a search ran: a list parameter takes the ticked values.
    void LookupExecuted(TLookUpForm* lookup);

    QLabel* Label() const { return m_label; }
    QLabel* Label2() const { return m_label2; }
    // The masked editor of a single or range parameter; nil for a list.
    TKxEdit* Editor() const;
    TKxEdit* Editor2() const { return m_editor2; }
    QListWidget* List() const;
    TLookUpForm* Lookup() const { return m_lookup; }
    TLookUpForm* Lookup2() const { return m_lookup2; }

private:
    void BuildControls();
    void FreeControls();
    void SetEditMask(TKxEdit* edit) const;
    void StyleLabel(QLabel* label) const;
    TLookUpForm* NewLookup(QWidget* editor);

    TGRMetaData* m_metaData = nullptr;
    std::unique_ptr<TKxDataSet> m_dataSet;
    TGRQueryParam* m_param = nullptr;
    // Children of the panel, freed with it or by FreeControls.
    QLabel* m_label = nullptr;
    QLabel* m_label2 = nullptr;
    QWidget* m_editor = nullptr;
    TKxEdit* m_editor2 = nullptr;
    TLookUpForm* m_lookup = nullptr;
    TLookUpForm* m_lookup2 = nullptr;
    bool m_built = false;
    int m_labelWidth = 0;
    QString m_paramValue;
    // Why the search statement could not be made; shown when the search is asked.
    QString m_lookupError;
};
