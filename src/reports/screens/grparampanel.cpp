/*
 * Builds and lays out the controls for editing one query parameter: a caption label with a masked
 * edit, two edits captioned " inicial" and " final" when ParamType is 1, or a value list when it
 * is 2, each editor with its own lookup button. SetParam and SetParamValue throw the controls away
 * and build them again. Arrange places them once a label width is known and fixes the panel's
 * height. ShowValues copies the parameter's values into the controls, ApplyValues copies the edits
 * back, and a finished lookup replaces a list parameter's values.
 */
#include "grparampanel.h"

#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grparamrules.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "lookupform.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The list box's height: four or five lines of values.
constexpr int kListHeight = 97;

} // namespace

TGRParamPanel::TGRParamPanel(QWidget* parent)
    : QFrame(parent)
    , m_dataSet(std::make_unique<TKxDataSet>())
{
    setFrameShape(QFrame::NoFrame);
}

TGRParamPanel::~TGRParamPanel()
{
    m_dataSet->Close();
}

void TGRParamPanel::SetMetaData(TGRMetaData* value)
{
    m_metaData = value;
    // A null metadata gives a null connection to the dataset and to any lookups already built, so
    // all of them keep the same connection.
    TKxConnection* connection = value ? value->Connection() : nullptr;
    m_dataSet->SetConnection(connection);
    if (m_lookup)
        m_lookup->SetConnection(connection);
    if (m_lookup2)
        m_lookup2->SetConnection(connection);
}

void TGRParamPanel::SetLabelWidth(int value)
{
    m_labelWidth = value;
    Arrange();
}

void TGRParamPanel::SetParamValue(const QString& value)
{
    // Equal text does nothing; any other value rebuilds the controls, so that every new edit
    // starts out showing it.
    if (value == m_paramValue)
        return;
    m_paramValue = value;
    if (m_built)
        FreeControls();
    BuildControls();
}

void TGRParamPanel::SetParam(TGRQueryParam* param)
{
    m_param = param;
    // Unlike SetParamValue, this rebuilds even for the same parameter; with a null parameter
    // BuildControls returns early and m_built stays false.
    if (m_built)
        FreeControls();
    BuildControls();
}

TKxEdit* TGRParamPanel::Editor() const
{
    return qobject_cast<TKxEdit*>(m_editor);
}

QListWidget* TGRParamPanel::List() const
{
    return qobject_cast<QListWidget*>(m_editor);
}

void TGRParamPanel::StyleLabel(QLabel* label) const
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(false);
    label->move(5, label->y());
}

void TGRParamPanel::SetEditMask(TKxEdit* edit) const
{
    edit->SetMascara(GRParamEditMask(m_param));
}

TLookUpForm* TGRParamPanel::NewLookup(QWidget* editor)
{
    auto* lookup = new TLookUpForm(this);
    if (m_metaData)
        lookup->SetConnection(m_metaData->Connection());
    // The button is as tall and as wide as the editor is tall, from the start:
    // the room left for the editor counts it.
    const int side = qobject_cast<QListWidget*>(editor) ? QLineEdit().sizeHint().height() : editor->height();
    lookup->resize(side, side);
    // ConfigureLookup stores the error from building the statement; throwing it here stops a
    // lookup that has no valid statement before it runs.
    lookup->BeforeExecute = [this](TLookUpForm*) {
        if (!m_lookupError.isEmpty())
            throw EKxError(m_lookupError);
    };
    lookup->AfterExecute = [this](TLookUpForm* sender) { LookupExecuted(sender); };
    lookup->show();
    return lookup;
}

void TGRParamPanel::BuildControls()
{
    if (!m_param)
        return;
    m_built = true;
    auto newLabel = [this](const QString& caption) {
        auto* label = new QLabel(caption, this);
        StyleLabel(label);
        label->show();
        return label;
    };
    auto newEdit = [this]() {
        auto* edit = new TKxEdit(this);
        SetEditMask(edit);
        edit->setText(m_paramValue);
        edit->resize(edit->width(), edit->sizeHint().height());
        edit->show();
        return edit;
    };
    // ParamType 2 gets a list, 1 gets a range of two edits, and any other type gets one edit.
    if (m_param->ParamType == 2) {
        m_label = newLabel(m_param->Caption);
        auto* list = new QListWidget(this);
        list->resize(list->width(), kListHeight);
        list->show();
        m_editor = list;
    } else {
        m_label = newLabel(m_param->ParamType == 1 ? m_param->Caption + QStringLiteral(" inicial") : m_param->Caption);
        m_editor = newEdit();
        if (m_param->ParamType == 1) {
            m_label2 = newLabel(m_param->Caption + QStringLiteral(" final"));
            m_editor2 = newEdit();
        }
    }
    m_lookup = NewLookup(m_editor);
    if (m_editor2)
        m_lookup2 = NewLookup(m_editor2);
    // With no label width yet, the controls stay unplaced until SetLabelWidth calls Arrange.
    if (m_labelWidth > 0)
        Arrange();
}

void TGRParamPanel::FreeControls()
{
    // The lookups are freed first, since ConfigureLookup may have given them an edit to return
    // into; deleting a null pointer does nothing.
    delete m_lookup2;
    delete m_lookup;
    delete m_editor2;
    delete m_editor;
    delete m_label2;
    delete m_label;
    m_lookup2 = m_lookup = nullptr;
    m_editor2 = nullptr;
    m_editor = nullptr;
    m_label2 = m_label = nullptr;
    m_built = false;
}

QWidget* TGRParamPanel::ParentForm() const
{
    // Walks up to the nearest ancestor that is a window, whose font sets the widths.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

int TGRParamPanel::WantedEditWidth() const
{
    if (!m_param || !m_param->Column)
        return 0;
    const QWidget* form = ParentForm();
    const QFontMetrics metrics = form ? form->fontMetrics() : fontMetrics();
    // One "X" width per display character; 0 when there is no parameter or column.
    return metrics.horizontalAdvance(QStringLiteral("X")) * m_param->Column->DisplayWidth();
}

int TGRParamPanel::LabelTextWidth() const
{
    int width = 0;
    for (const QLabel* label : {m_label, m_label2}) {
        if (!label)
            continue;
        // A temporary label sized to its own text gives the text's width; the result is the wider
        // of the two captions.
        QLabel measure(label->text(), const_cast<TGRParamPanel*>(this));
        measure.adjustSize();
        width = qMax(width, measure.width());
    }
    return width;
}

void TGRParamPanel::Arrange()
{
    if (!m_built)
        return;
    const int labelHeight = m_label->sizeHint().height();
    m_label->setGeometry(5, 10, m_labelWidth, labelHeight);
    m_label->setText(m_param->Caption);
    if (m_label2) {
        // The second label sits 10 pixels below the first editor's bottom, and the captions are
        // set again each time in case the parameter's caption changed.
        m_label2->setGeometry(5, m_label->y() + m_editor->height() + 10, m_labelWidth, labelHeight);
        m_label2->setText(m_param->Caption + QStringLiteral(" final"));
        m_label->setText(m_param->Caption + QStringLiteral(" inicial"));
    }
    const int x = m_label->x() + m_labelWidth + 5;
    // The room left after the label, the button and a 10-pixel margin, never below 0: a width of
    // 400 with a label width of 100 gives x 110 and, with a 24-pixel button, room 256.
    const int room = qMax(0, width() - (x + m_lookup->width() + 10));
    const QWidget* form = ParentForm();
    const QFontMetrics metrics = form ? form->fontMetrics() : fontMetrics();
    // Unlike WantedEditWidth, the cell here is the width of "X1"; edits take the smaller of the
    // wanted width and the room, while a list fills the whole room.
    const int cell = metrics.horizontalAdvance(QStringLiteral("X1"));
    const int displayWidth = m_param->Column ? m_param->Column->DisplayWidth() : 0;
    const int wanted = cell * displayWidth;
    const bool list = List() != nullptr;
    m_editor->setGeometry(x, m_label->y() - 1, list ? room : qMin(wanted, room), m_editor->height());
    ConfigureLookup(m_lookup, m_editor);
    QWidget* lowest = m_editor;
    if (m_editor2) {
        m_editor2->setGeometry(x, m_label2->y() - 1, qMin(wanted, room), m_editor2->height());
        ConfigureLookup(m_lookup2, m_editor2);
        lowest = m_editor2;
    }
    // The panel's height ends 10 pixels below its lowest editor.
    setFixedHeight(lowest->y() + lowest->height() + 10);
}

void TGRParamPanel::ConfigureLookup(TLookUpForm* lookup, QWidget* editor)
{
    // The return edit is cleared first, so a list's button keeps none and is moved instead to 1
    // pixel right of the list.
    lookup->SetReturnToEdit(nullptr);
    lookup->setEnabled(true);
    const bool list = m_param->ParamType == 2;
    if (auto* edit = qobject_cast<TKxEdit*>(editor))
        lookup->SetReturnToEdit(edit);
    else
        lookup->move(editor->x() + editor->width() + 1, editor->y());
    // The statement is made of the category's names, which are checked here;
    // what the user types in the search travels bound.
    QString sql;
    // On failure the message is kept for BeforeExecute and the lookup gets an empty statement
    // list; on success any old message is cleared.
    try {
        sql = GRParamLookupSQL(m_param);
        m_lookupError.clear();
    } catch (const EKxError& e) {
        m_lookupError = e.Message();
    }
    lookup->SetSQL(sql.isEmpty() ? QStringList() : QStringList{sql});
    lookup->CheckBoxes = list;
    lookup->ShowButtons = true;
    lookup->ReturnFromField = SafeFieldName(m_param->Caption);
}

QString TGRParamPanel::SafeFieldName(const QString& text)
{
    return GRParamSafeFieldName(text);
}

QString TGRParamPanel::LookupExpression(const QString& columnName) const
{
    return GRParamLookupExpression(m_param, columnName);
}

void TGRParamPanel::LookupExecuted(TLookUpForm* lookup)
{
    // A cancelled search leaves the values as they were.
    if (!m_param || m_param->ParamType != 2 || !lookup || lookup->Cancelado)
        return;
    // The selection replaces the parameter's values entirely, and the list shows the same values.
    m_param->Values()->Clear();
    for (const QString& value : std::as_const(lookup->Selecionados))
        m_param->Values()->Add(value);
    if (QListWidget* list = List()) {
        list->clear();
        list->addItems(lookup->Selecionados);
    }
}

void TGRParamPanel::ShowValues()
{
    // With no values, or no controls built, the controls keep what they show; a list shows every
    // value, and the edits show the first and second.
    if (!m_param || m_param->Values()->Count() == 0 || !m_built)
        return;
    if (QListWidget* list = List()) {
        list->clear();
        for (int i = 0; i < m_param->Values()->Count(); ++i)
            list->addItem(m_param->ValueText(i));
        return;
    }
    if (TKxEdit* edit = Editor())
        edit->setText(m_param->ValueText(0));
    if (m_editor2 && m_param->Values()->Count() >= 2)
        m_editor2->setText(m_param->ValueText(1));
}

void TGRParamPanel::ApplyValues()
{
    TKxEdit* edit = Editor();
    // A list parameter has no edit, so its values are left to LookupExecuted; otherwise the values
    // become the masked text of one or two edits.
    if (!m_param || !edit)
        return;
    m_param->Values()->Clear();
    m_param->Values()->Add(edit->MaskedText());
    if (m_editor2)
        m_param->Values()->Add(m_editor2->MaskedText());
}
