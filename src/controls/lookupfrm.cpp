/*
 * TLookUpFrm is the search dialog: a grid over its Query, a filter panel (search field, sort
 * order, comparison mode, text or caption combo), a navigator and a status bar, with options read
 * from the TLookUpForm that owns it. FormShow drives the start: PreparaEstrutura opens the
 * statement empty to learn its columns and fill the field combos, ReadIni restores saved choices,
 * and AutoExec may run Search. Search builds its SQL in BuildSearchSql from the button's lines
 * plus the current condition, binds parameters, opens Query and rebuilds the grid columns.
 * RetornaValor writes the picked row back to the button's target, either on OK or, when embedded,
 * on every record change. Per-screen settings (.grd grid layout, .ini choices, .pes advanced rows)
 * live under PastaConfig and are used only when ConfigName is set.
 */
#include "lookupfrm.h"

#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxdblookupcombobox.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlegendacoluna.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxvalues.h"
#include "lookupform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

// Empty unless set, in which case the HTML export asks with a QFileDialog.
std::function<QString(QWidget*)> TLookUpFrm::AskHtmlFileName;

namespace lookupfrm {

// When not empty, this overrides the settings folder for every form.
QString g_pastaConfig;

// Header colours: kSkyBlue for ordinary columns, kMoneyGreen for the column chosen for searching.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// A name part of a settings file: letters, digits, "_" and "-" only.
QString SafeName(const QString& text)
{
    QString result;
    for (QChar c : text) {
        // Non-ASCII letters are replaced too; for example, "Ação" becomes "A__o".
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
        result += ok ? c : QChar(QLatin1Char('_'));
    }
    return result;
}

// Items of TitulosColunas: NAME"Title", split at commas outside quotes.
QVector<QPair<QString, QString>> ParseTitles(const QString& text)
{
    // Example: NOME"Nome",VAL"Valor, total" splits only at the first comma, because the second is
    // inside quotes, giving (NOME, Nome) and (VAL, Valor, total). Items without a quote are
    // skipped, and a missing closing quote takes the rest of the item.
    QVector<QPair<QString, QString>> result;
    QStringList items;
    QString current;
    bool quote = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quote = !quote;
        if (c == QLatin1Char(',') && !quote) {
            items << current;
            current.clear();
            continue;
        }
        current += c;
    }
    items << current;
    for (const QString& item : std::as_const(items)) {
        const int q = item.indexOf(QLatin1Char('"'));
        if (q < 0)
            continue;
        const int end = item.indexOf(QLatin1Char('"'), q + 1);
        result.append({item.left(q).trimmed(), item.mid(q + 1, end < 0 ? -1 : end - q - 1)});
    }
    return result;
}

// A field's value as the return controls take it.
QString ReturnText(TKxField* field)
{
    if (field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftDate:
    case ftTimeStamp:
        // Dates keep only the first 10 characters of the display text, dropping any time part.
        return field->DisplayText().left(10);
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency:
        // The decimal point becomes a comma for the return controls.
        return field->AsString().replace(QLatin1Char('.'), QLatin1Char(','));
    default:
        return field->AsString();
    }
}

QString SqlErrorText(const QString& head, const std::exception& e, const QString& sql)
{
    return head + QStringLiteral("\r\rMensagem: ") + QString::fromUtf8(e.what()) + QStringLiteral("\r\r") +
           QStringLiteral("SQL: ") + sql;
}

}  // namespace lookupfrm

using namespace lookupfrm;

// --- radio group

TLookUpRadioGroup::TLookUpRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QWidget(parent), Items(items)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(caption, this);
    outer->addWidget(m_box);
    auto* layout = new QHBoxLayout(m_box);
    m_group = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], m_box);
        m_group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // The first item starts checked; idClicked fires only on user clicks, so SetItemIndex calls
    // OnClick itself.
    if (!items.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick)
            OnClick();
    });
}

int TLookUpRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TLookUpRadioGroup::SetItemIndex(int index)
{
    // OnClick runs even when the index has no button and nothing changes.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    if (OnClick)
        OnClick();
}

QString TLookUpRadioGroup::ItemCaption() const
{
    const int i = ItemIndex();
    // checkedId is -1 when nothing is checked, which gives an empty caption.
    return i >= 0 && i < Items.size() ? Items[i] : QString();
}

// --- the form

TLookUpFrm::TLookUpFrm(TLookUpForm* button, QWidget* parent) : QDialog(parent), m_button(button)
{
    setWindowFlag(Qt::Tool);
    Query = new TKxDataSet(this);
    Query->Name = QStringLiteral("Query");
    Query->SetCommandUpperCase(false);
    Query->SetRefreshCache(false);
    dsQuery = new TKxDataSource(this);
    dsQuery->AutoEdit = false;
    dsQuery->SetDataSet(Query);
    BuildLayout();
    // m_content is a guarded copy of Content; the destructor compares its parent to tell whether
    // it was moved into a screen.
    m_content = Content;
    dsQuery->OnDataChange = [this](TKxDataSource*, TKxField* field) {
        // Notifications that name a field are ignored; only those without a field reach
        // DataChanged.
        if (!field)
            DataChanged();
    };
}

TLookUpFrm::~TLookUpFrm()
{
    // An embedded form's content lives in the screen's panel: take it back down.
    if (Grid)
        Grid->SetDataSource(nullptr);
    // Content moved into a screen's panel is no longer a child of this dialog, so it is deleted
    // here; otherwise Qt deletes it with the dialog.
    if (m_content && m_content->parent() != this)
        delete m_content.data();
    Grid = nullptr;
}

void TLookUpFrm::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Content = new QWidget(this);
    Content->setObjectName(QStringLiteral("LookUpContent"));
    outer->addWidget(Content);
    auto* main = new QVBoxLayout(Content);
    main->setContentsMargins(4, 4, 4, 4);

    Grid = new TKxDbGrid(Content);
    Grid->SetColorTitle(kSkyBlue);
    Grid->SetColorOdd(Qt::white);
    Grid->SetColorPair(QColor(0xFF, 0xFF, 0xE1));
    Grid->SetDataSource(dsQuery);
    Grid->OnTitleClick = [this](const TKxDbGridColumn& column) { GridTitleClick(Grid->ColumnOfField(column.FieldName)); };
    Grid->OnDblClick = [this](TKxDbGrid*) { GridDblClick(); };
    // Called for every cell shown or measured: the column's name is put in
    // capitals once per field, and a column without captions goes untouched.
    Grid->OnBeforeMask = [this, nomes = QHash<const TKxField*, QPair<QString, QString>>()](
                             TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) mutable {
        // With no value captions at all, every cell passes unchanged.
        if (LegendasValores.isEmpty())
            return;
        // Fields are made again by every search: the old ones are let go now and then.
        if (nomes.size() > 1024 && !nomes.contains(field))
            nomes.clear();
        QPair<QString, QString>& nome = nomes[field];
        // A field pointer reused for another name gets its capitalised name worked out again.
        if (nome.first != field->FieldName() || nome.second.isEmpty()) {
            nome.first = field->FieldName();
            nome.second = nome.first.trimmed().toUpper();
        }
        const QString& column = nome.second;
        bool temLegenda = false;
        // Only columns that have at least one caption are translated.
        for (const TKxValueCaption& c : std::as_const(LegendasValores))
            temLegenda = temLegenda || c.Column == column;
        if (!temLegenda)
            return;
        // The cell text is trimmed and uppercased before it is compared with Value; the first
        // match replaces the text with its Caption.
        const QString value = text.trimmed().toUpper();
        for (const TKxValueCaption& c : std::as_const(LegendasValores))
            if (c.Column == column && c.Value == value) {
                text = c.Caption;
                return;
            }
    };
    main->addWidget(Grid, 1);

    pnlFilters = new QWidget(Content);
    auto* filters = new QGridLayout(pnlFilters);
    filters->setContentsMargins(10, 2, 5, 2);
    cbField = new QComboBox(pnlFilters);
    cbField->setMaxVisibleItems(16);
    cbSort = new QComboBox(pnlFilters);
    Label1 = new QLabel(pnlFilters);
    // RadioStr and RadioNum share one grid cell; cbFieldChange shows at most one of them.
    RadioStr = new TLookUpRadioGroup(QString(), {QStringLiteral("Contém "), QStringLiteral("Inicia com"),
                                                 QStringLiteral("Igual a")}, pnlFilters);
    RadioNum = new TLookUpRadioGroup(QString(), {QStringLiteral("Igual a"), QStringLiteral("Menor que"),
                                                 QStringLiteral("Maior que")}, pnlFilters);
    Edit1 = new TKxEdit(pnlFilters);
    Combo1 = new QComboBox(pnlFilters);
    // Combo1 shares Edit1's cell and replaces it when the chosen column has value captions.
    Combo1->hide();
    Button1 = new QPushButton(QStringLiteral("Todos"), pnlFilters);
    // As the default button, Button1 runs the search when Enter is pressed in the dialog.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Avançada"), pnlFilters);
    btnTotalizador = new QPushButton(QStringLiteral("Totalizar"), pnlFilters);
    btnTotalizador->hide();
    filters->addWidget(new QLabel(QStringLiteral("Campo para Pesquisa"), pnlFilters), 0, 0);
    filters->addWidget(cbField, 1, 0);
    filters->addWidget(new QLabel(QStringLiteral("Ordem de Exibição"), pnlFilters), 2, 0);
    filters->addWidget(cbSort, 3, 0);
    filters->addWidget(RadioStr, 0, 1, 2, 2);
    filters->addWidget(RadioNum, 0, 1, 2, 2);
    filters->addWidget(Label1, 2, 1);
    auto* textLabel = new QLabel(QStringLiteral("Texto da Pesquisa"), pnlFilters);
    filters->addWidget(textLabel, 2, 2);
    filters->addWidget(Edit1, 3, 1, 1, 2);
    filters->addWidget(Combo1, 3, 1, 1, 2);
    filters->addWidget(Button1, 3, 3);
    filters->addWidget(Button2, 3, 4);
    filters->addWidget(btnTotalizador, 1, 3, 1, 2);
    filters->setColumnStretch(2, 1);
    main->addWidget(pnlFilters);

    pnlNavigator = new QWidget(Content);
    auto* nav = new QHBoxLayout(pnlNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const QStringList arrows{QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    for (int i = 0; i < arrows.size(); ++i) {
        auto* b = new QToolButton(pnlNavigator);
        b->setText(arrows[i]);
        // Button index i selects first, prior, next or last; clicks are ignored while the query is
        // closed.
        connect(b, &QToolButton::clicked, this, [this, i]() {
            if (!Query->Active())
                return;
            KxProtege([&] {
                if (i == 0)
                    Query->First();
                else if (i == 1)
                    Query->Prior();
                else if (i == 2)
                    Query->Next();
                else
                    Query->Last();
            });
        });
        nav->addWidget(b);
    }
    pnlSelec = new QWidget(pnlNavigator);
    auto* selec = new QHBoxLayout(pnlSelec);
    selec->setContentsMargins(0, 0, 0, 0);
    btnSelAll = new QPushButton(QStringLiteral("&Todos"), pnlSelec);
    btnUnsel = new QPushButton(QStringLiteral("&Nenhum"), pnlSelec);
    selec->addWidget(btnSelAll);
    selec->addWidget(btnUnsel);
    pnlSelec->hide();
    nav->addWidget(pnlSelec);
    nav->addStretch(1);
    nav->addWidget(new QLabel(QStringLiteral("Max. Registros"), pnlNavigator));
    EdtMaxReg = new TKxEditNum(pnlNavigator);
    EdtMaxReg->setMaximumWidth(80);
    EdtMaxReg->hide();
    nav->addWidget(EdtMaxReg);
    ButtonOk = new QPushButton(QStringLiteral("&Ok"), pnlNavigator);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancelar"), pnlNavigator);
    nav->addWidget(ButtonOk);
    nav->addWidget(ButtonCancel);
    main->addWidget(pnlNavigator);

    StatusBar1 = new QStatusBar(Content);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel1 = new QLabel(QStringLiteral("Registros encontrados:"), StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 1);
    StatusBar1->addWidget(StatusPanel1, 2);
    main->addWidget(StatusBar1);

    // Each filter-panel handler is wrapped so it runs inside KxProtege.
    auto guarded = [](const std::function<void()>& action) {
        return [action]() {
            KxProtege([&] {
                action();
            });
        };
    };
    connect(Button1, &QPushButton::clicked, this, guarded([this]() { Search(false); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this]() { Button2Click(); }));
    connect(btnTotalizador, &QPushButton::clicked, this, guarded([this]() { btnTotalizadorClick(); }));
    connect(btnSelAll, &QPushButton::clicked, this, guarded([this]() { btnSelAllClick(); }));
    connect(btnUnsel, &QPushButton::clicked, this, guarded([this]() { btnUnselClick(); }));
    connect(cbField, &QComboBox::activated, this, guarded([this]() { cbFieldChange(); }));
    connect(cbSort, &QComboBox::activated, this, guarded([this]() { cbSortChange(); }));
    connect(Edit1, &QLineEdit::textChanged, this, [this]() { Edit1Change(); });
    RadioStr->OnClick = [this]() { Label1->setText(RadioStr->ItemCaption()); };
    RadioNum->OnClick = [this]() { Label1->setText(RadioNum->ItemCaption()); };
    connect(ButtonOk, &QPushButton::clicked, this, [this]() {
        KxProtege([&] {
            RetornaValor();
        });
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu exists only after BuildPopupMenu, which runs after the first search with a
    // ConfigName.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_popup)
            m_popup->popup(Grid->viewport()->mapToGlobal(at));
    });
}

void TLookUpFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    DesenhaFiltros();
}

void TLookUpFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs once, on the first show, for a modal form that is ready; an embedded form gets
    // FormShow from TLookUpForm::Execute instead.
    if (!m_shown && Pronto && !Embutido) {
        m_shown = true;
        KxProtege([&] {
            FormShow();
        });
    }
}

// The filter panel is laid out by its grid layout; the radio groups take turns.
void TLookUpFrm::DesenhaFiltros()
{
    if (pnlFilters)
        pnlFilters->updateGeometry();
}

// --- columns

QVector<TKxSearchColumn> TLookUpFrm::SearchColumns() const
{
    // Empty while the query is closed, so every caller depends on PreparaEstrutura or Search
    // having opened it.
    QVector<TKxSearchColumn> result;
    if (!Query->Active())
        return result;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        TKxField* f = Query->Fields(i);
        if (!KxSearchableType(f->DataType()) || !KxColumnVisible(m_button->VisibleColumns, f->FieldName()))
            continue;
        // The name is uppercased, and the SQL expression comes from ColunasSql, the select list of
        // the statement.
        result.append({f->FieldName().toUpper(), KxColumnExpression(ColunasSql, f->FieldName()), f->DataType()});
    }
    return result;
}

TKxSearchColumn TLookUpFrm::SearchColumn(const QString& name) const
{
    // Matching ignores case; an unknown name gives a column with an empty Name, which callers
    // test.
    for (const TKxSearchColumn& c : SearchColumns())
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString TLookUpFrm::ValueOfCaption(const QString& column, const QString& caption) const
{
    // This maps a caption back to its stored value, or returns the caption itself when none
    // matches.
    for (const TKxValueCaption& c : LegendasValores)
        if (c.Column == column.toUpper() && c.Caption == caption)
            return c.Value;
    return caption;
}

// --- structure query

void TLookUpFrm::PreparaEstrutura()
{
    const QString statement = m_button->SQL().join(QLatin1Char('\n'));
    const QString filtered = KxApplyFilter(statement, QString(), m_button->AdditionalWhere);
    TKxConnection* connection = m_button->Connection() ? m_button->Connection() : TKxConnection::GetDefault();
    // The statement, with AdditionalWhere applied, is reshaped by KxStructureSql for the server
    // type and TopAccel before it is opened to learn its fields.
    const QString sql = KxStructureSql(filtered, connection->ServerType(), m_button->TopAccel);
    try {
        Query->Close();
        Query->SetConnection(connection);
        Query->SetCommandText(sql);
        // Parameters found in the command take their values from the button's parameters by name.
        for (const QString& name : Query->ParamNames())
            if (TKxSearchParam* p = m_button->Parameters().FindParam(name))
                Query->SetParamByName(name, p->Value);
        Query->Open();
        // The rows are dropped, so the grid shows none until a search runs.
        Query->EmptyDataSet();
    } catch (const std::exception& e) {
        // On failure the message shows the SQL, and the combos keep their old items.
        Mensagem(SqlErrorText(QStringLiteral("Erro na execução do commando SQL:"), e, sql));
        return;
    }
    PrepareDisplayLables();
    Grid->Rebind();
    ColunasSql = KxSelectColumns(statement);
    LegendasValores = KxParseValueCaptions(m_button->ColumnsCaptions);
    RebuildGridColumns();

    // The columns are offered by their captions; each item keeps its column's name.
    const QString previous = NomeDoCampo(cbField);
    cbField->clear();
    cbSort->clear();
    for (const TKxSearchColumn& c : SearchColumns()) {
        const QString legenda = LegendaDaColuna(c.Name);
        cbField->addItem(legenda, c.Name);
        cbSort->addItem(legenda, c.Name);
    }
    int chosen = cbField->findData(previous);
    if (chosen < 0 && !m_button->DefaultField.isEmpty())
        chosen = cbField->findData(m_button->DefaultField.trimmed().toUpper());
    if (chosen < 0 && cbField->count() > 0)
        chosen = 0;
    cbField->setCurrentIndex(chosen);
    // The sort combo takes the same index, since both lists are filled alike.
    cbSort->setCurrentIndex(chosen);
    StatusPanel1->setText(QStringLiteral("0 Registros"));
    Query->SetFiltered(false);
}

// --- show

void TLookUpFrm::FormShow()
{
    if (!Pronto)
        return;
    Edit1->setFocus();
    UpdateButton1Caption();
    PreparaEstrutura();
    Grid->SetCheckField(m_button->CheckBoxes);
    pnlSelec->setVisible(m_button->CheckBoxes);
    pnlFilters->setVisible(m_button->ShowFilters());
    DesenhaFiltros();
    // This needs SearchColumns, so it must come after PreparaEstrutura.
    cbFieldChange();
    m_button->ValorSelecionado.clear();
    // DefaultSearch fills the text only when the box is empty.
    if (Edit1->text().trimmed().isEmpty() && !m_button->DefaultSearch.isEmpty())
        Edit1->setText(m_button->DefaultSearch);
    ReadIni();
    // AutoExec searches after ReadIni has restored the saved field, order and record limit.
    if (m_button->AutoExec)
        Search(false);
    pnlNavigator->setVisible(m_button->ShowNavigator);
    StatusBar1->setVisible(m_button->ShowStatusBar);
    Button2->setText(QStringLiteral("Avançada"));
    btnTotalizador->setVisible(!CampoTotal.isEmpty());
    if (!CampoTotal.isEmpty())
        btnTotalizador->setText(QStringLiteral("TOTAL ") + CampoTotal);
}

// --- the filter panel's handlers

bool TLookUpFrm::HasValue() const
{
    // When the caption combo is shown, any selected text counts as a value.
    if (!Combo1->isHidden())
        return !Combo1->currentText().isEmpty();
    QString t = Edit1->text().trimmed();
    // "/  /" is what an empty date mask leaves after trimming; removing slashes and spaces below
    // catches partly filled masks too.
    if (t == QLatin1String("/  /"))
        return false;
    QString bare = t;
    bare.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    return !bare.isEmpty();
}

QString TLookUpFrm::CurrentValueText() const
{
    // The combo shows captions, so the caption is turned back into its stored value for the SQL.
    if (!Combo1->isHidden())
        return ValueOfCaption(NomeDoCampo(cbField), Combo1->currentText());
    return Edit1->text().trimmed();
}

void TLookUpFrm::UpdateButton1Caption()
{
    Button1->setText(HasValue() ? QStringLiteral("Pesquisar") : QStringLiteral("Todos"));
}

void TLookUpFrm::Edit1Change()
{
    UpdateButton1Caption();
}

void TLookUpFrm::RecolorTitles()
{
    const QString search = NomeDoCampo(cbField);
    for (TKxDbGridColumn& c : Grid->Columns())
        c.TitleColor = !search.isEmpty() && c.FieldName.compare(search, Qt::CaseInsensitive) == 0 ? kMoneyGreen : kSkyBlue;
    Grid->ColumnsChanged();
}

void TLookUpFrm::cbFieldChange()
{
    // Both radio groups are disabled and hidden first; below, RadioStr is picked for ftString and
    // RadioNum for every other type.
    RadioStr->setEnabled(false);
    RadioStr->hide();
    RadioNum->setEnabled(false);
    RadioNum->hide();
    const TKxSearchColumn column = SearchColumn(NomeDoCampo(cbField));
    bool captions = false;
    QStringList captionList;
    for (const TKxValueCaption& c : std::as_const(LegendasValores))
        if (c.Column == column.Name.toUpper()) {
            captions = true;
            captionList << c.Caption;
        }
    TLookUpRadioGroup* radio = nullptr;
    if (!column.Name.isEmpty()) {
        radio = column.DataType == ftString ? RadioStr : RadioNum;
        radio->setEnabled(true);
        if (KxDateSearchType(column.DataType)) {
            // Date columns get a date mask; string columns are limited to 53 characters, other
            // types to 32767.
            Edit1->SetMascara(QStringLiteral("!99/99/0000;1; "));
            Edit1->setMaxLength(32767);
        } else {
            Edit1->SetMascara(QString());
            Edit1->setMaxLength(column.DataType == ftString ? 53 : 32767);
        }
    }
    // A column with value captions is searched by picking a sorted caption, always as an equality.
    Edit1->setVisible(!captions);
    Combo1->setVisible(captions);
    if (captions) {
        Combo1->clear();
        captionList.sort();
        Combo1->addItems(captionList);
        Combo1->setCurrentIndex(0);
        Label1->setText(QStringLiteral("Igual a"));
    } else if (radio) {
        radio->show();
        Label1->setText(radio->ItemCaption());
    }
    // The sort order follows the search field when that index exists in cbSort.
    if (cbField->currentIndex() >= 0 && cbField->currentIndex() < cbSort->count())
        cbSort->setCurrentIndex(cbField->currentIndex());
    // The search text is cleared on every field change.
    Edit1->clear();
    Edit1->setFocus();
    RecolorTitles();
}

void TLookUpFrm::cbSortChange()
{
    SortLocally();
}

void TLookUpFrm::SortLocally()
{
    // Local sorting is used only without ORDER BY and with an open query; it sets an index on the
    // field's real name.
    if (m_button->UseOrderBy || !Query->Active())
        return;
    const QString name = NomeDoCampo(cbSort);
    if (!name.isEmpty() && Query->FindField(name))
        Query->SetIndexFieldNames(Query->FindField(name)->FieldName());
}

void TLookUpFrm::GridTitleClick(int column)
{
    // Title clicks are ignored while the field choice is disabled, and for columns that are not
    // offered in cbField.
    if (!cbField->isEnabled() || column < 0 || column >= Grid->Columns().size())
        return;
    const int at = cbField->findData(Grid->Columns()[column].FieldName.toUpper());
    if (at < 0)
        return;
    cbField->setCurrentIndex(at);
    cbFieldChange();
}

void TLookUpFrm::GridDblClick()
{
    if (m_button->OnDblClick)
        m_button->OnDblClick(m_button);
    // A modal form treats a double click as OK; an embedded form only calls OnDblClick.
    if (!Embutido)
        ButtonOk->click();
}

void TLookUpFrm::DataChanged()
{
    if (!Query->Active())
        return;
    // An embedded form returns the value on every record change with rows present, then calls
    // OnChange.
    if (Embutido && !Query->IsEmpty()) {
        KxProtege([&] {
            RetornaValor();
        });
    }
    if (m_button->OnChange)
        m_button->OnChange(m_button);
}

void TLookUpFrm::btnSelAllClick()
{
    Grid->SelectAllRows(true);
}

void TLookUpFrm::btnUnselClick()
{
    Grid->SelectAllRows(false);
}

void TLookUpFrm::btnTotalizadorClick()
{
    // Nothing happens while the query is closed or CampoTotal names no field.
    TKxField* field = Query->Active() ? Query->FindField(CampoTotal) : nullptr;
    if (!field)
        return;
    // Summed exactly, shown as money.
    TKxDecimal sum(0, 4);
    for (int row = 0; row < Query->RecordCount(); ++row) {
        const QVariant v = Query->ValueAt(row, field->Index());
        if (v.isNull())
            continue;
        TKxDecimal d;
        // Values that are not already TKxDecimal go through double, rounded to 4 places.
        if (v.canConvert<TKxDecimal>() && v.userType() == qMetaTypeId<TKxDecimal>())
            d = v.value<TKxDecimal>();
        else
            d = TKxDecimal::FromDouble(v.toDouble(), 4);
        // Each value is rescaled to 4 places and added as whole units; for example, 1.5 and 2.25
        // give 15000 + 22500 = 37500 units, which is 3.75.
        sum = TKxDecimal(sum.Units() + d.Rescaled(4).Units(), 4);
    }
    btnTotalizador->setText(FormatByMask(QStringLiteral("#,##0.00"), sum.ToDouble()));
}

void TLookUpFrm::PrepareDisplayLables()
{
    if (!Query->Active())
        return;
    auto semTitulo = [](const TKxField* f) {
        const QString label = f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
        // A field counts as untitled while its label equals its name, ignoring case and
        // surrounding spaces.
        return label.trimmed().compare(f->FieldName().trimmed(), Qt::CaseInsensitive) == 0;
    };
    // Titles from TitulosColunas replace only untitled labels; the dictionary below fills those
    // still untitled.
    for (const auto& item : ParseTitles(m_button->TitulosColunas)) {
        TKxField* f = Query->FindField(item.first);
        if (f && semTitulo(f))
            f->DisplayLabel = item.second;
    }
    // A column the screen gave no title to takes the dictionary's caption.
    TDCMetaManager* dicionario = TKxDbGrid::DictionaryManager();
    const QString tabela = Query->TableName().trimmed();
    // The dictionary step needs both a dictionary manager and a table name for the query.
    if (!dicionario || tabela.isEmpty())
        return;
    try {
        TDCTable* t = dicionario->GetTable(tabela);
        if (!t)
            return;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            TKxField* f = Query->Fields(i);
            const TDCColumn* c = semTitulo(f) ? t->Columns()->FindByName(f->FieldName()) : nullptr;
            if (c && !c->Description.trimmed().isEmpty())
                f->DisplayLabel = c->Description.trimmed();
        }
    } catch (const EKxError&) {
        // A dictionary that cannot be read leaves the names.
    }
}

// The caption a column is offered by, as its grid header reads: the title the
// screen or the dictionary gave, else the caption of the column's name
// ("TOTALGERAL" is offered as "Total Geral", not in capitals).
QString TLookUpFrm::LegendaDaColuna(const QString& name) const
{
    const TKxField* f = Query->FindField(name);
    // A name without a field in the query is captioned from the name alone.
    if (!f)
        return KxLegendaDaColuna(name);
    return KxLegendaDoCampo(f).trimmed();
}

QString TLookUpFrm::NomeDoCampo(const QComboBox* combo)
{
    const QVariant name = combo->currentData();
    // The item's data holds the column name; the text is used only for items without data.
    return name.isValid() ? name.toString() : combo->currentText();
}

// --- grid columns after a search

void TLookUpFrm::RebuildGridColumns()
{
    // Columns are rebuilt from the current fields; the check column is skipped below.
    Grid->SetCheckField(m_button->CheckBoxes);
    Grid->RebuildColumns();
    const QString search = NomeDoCampo(cbField);
    int visible = 0;
    for (TKxDbGridColumn& c : Grid->Columns()) {
        if (c.IsCheck())
            continue;
        c.Visible = KxColumnVisible(m_button->VisibleColumns, c.FieldName);
        // Only the current search column gets the green title.
        c.TitleColor = !search.isEmpty() && c.FieldName.compare(search, Qt::CaseInsensitive) == 0 ? kMoneyGreen : kSkyBlue;
        TKxField* f = Query->FindField(c.FieldName);
        if (f && f->DataType() == ftTimeStamp)
            c.EditMask = QStringLiteral("!99/99/9999;1;_");
        if (c.Visible) {
            ++visible;
            // A column wider than the grid is narrowed to twice the larger of the string size and
            // the title length: a 40-character string titled "Nome" becomes 80; non-strings count
            // size 0.
            if (c.Width > Grid->width() && f) {
                const int size = f->DataType() == ftString ? f->Size() : 0;
                c.Width = 2 * qMax(size, int(c.Title.size()));
            }
        }
    }
    // With a single visible column, cells are selected instead of whole rows.
    Grid->setSelectionBehavior(visible == 1 ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    Grid->ColumnsChanged();
}

// --- the search

QString TLookUpFrm::BuildSearchSql(TKxSqlCondition* condition, bool advanced)
{
    QString s = m_button->SQL().join(QLatin1Char('\n'));
    // Order of changes: BeforeActiveQuery first, then the record limit, the condition with
    // AdditionalWhere, and last the ORDER BY.
    if (m_button->BeforeActiveQuery)
        m_button->BeforeActiveQuery(m_button, s);
    if (!EdtMaxReg->text().trimmed().isEmpty())
        s = KxApplyMaxRecords(s, EdtMaxReg->text());

    TKxSqlCondition cond;
    if (advanced) {
        cond = AdvancedFilter;
    } else if (HasValue() && cbField->currentIndex() >= 0 && Query->Active()) {
        const TKxSearchColumn column = SearchColumn(NomeDoCampo(cbField));
        if (!column.Name.isEmpty()) {
            bool invalidDate = false;
            const QString value = CurrentValueText();
            // A radio index of -1 (none checked) becomes 0; the condition's parameter is named
            // KXP1.
            cond = KxSimpleCondition(column, value, TKxStrCompare(qMax(0, RadioStr->ItemIndex())),
                                     TKxNumCompare(qMax(0, RadioNum->ItemIndex())), QStringLiteral("KXP1"),
                                     &invalidDate);
            // An invalid date is only reported; the search still runs.
            if (invalidDate)
                Mensagem(value + QStringLiteral(" não é uma data válida!"));
        }
    }
    s = KxApplyFilter(s, cond.Sql, m_button->AdditionalWhere);
    if (m_button->UseOrderBy && !NomeDoCampo(cbSort).isEmpty())
        s = KxApplyOrderByDesc(s, SearchColumn(NomeDoCampo(cbSort)).Expression);
    // The condition is handed back so Search can bind its parameters.
    if (condition)
        *condition = cond;
    return s;
}

void TLookUpFrm::Search(bool advanced)
{
    // The mode is kept so RestaurarPadrao repeats the same kind of search.
    ModoAvancado = advanced;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Button1->setEnabled(false);
    StatusPanel0->setText(QStringLiteral("Pesquisando..."));
    // restore undoes the busy state, and every exit path below calls it.
    auto restore = [this]() {
        StatusPanel0->clear();
        Button1->setEnabled(true);
        QApplication::restoreOverrideCursor();
    };
    QString sql;
    try {
        TKxSqlCondition condition;
        sql = BuildSearchSql(&condition, advanced);
        Query->Close();
        Query->SetCommandText(sql);
        // Condition parameters win, matched without case; the rest come from the button's
        // parameters.
        for (const QString& name : Query->ParamNames()) {
            bool bound = false;
            for (const auto& p : std::as_const(condition.Params))
                if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                    Query->SetParamByName(name, p.second);
                    bound = true;
                }
            if (!bound)
                if (TKxSearchParam* p = m_button->Parameters().FindParam(name))
                    Query->SetParamByName(name, p->Value);
        }
        Query->Open();
    } catch (const EKxAbort&) {
        restore();
        throw;
    } catch (const std::exception& e) {
        restore();
        Mensagem(SqlErrorText(QStringLiteral("Erro na execução do comando SQL!"), e, sql));
        return;
    }
    PrepareDisplayLables();
    Grid->Rebind();
    RebuildGridColumns();
    StatusPanel1->setText(QStringLiteral(" %1 Registro(s) Encontrado(s)").arg(Query->RecordCount()));
    restore();
    if (Combo1->isHidden())
        Edit1->setFocus();
    else
        Combo1->setFocus();
    // With a ConfigName, the saved grid layout is applied after each search, and the popup menu is
    // built after the first.
    if (!ConfigName.isEmpty()) {
        LoadGrd();
        if (!m_firstSearchDone)
            BuildPopupMenu();
    }
    m_firstSearchDone = true;
    // The local sort is applied again on the new result.
    SortLocally();
    if (Embutido)
        DataChanged();
}

// --- Ok

void TLookUpFrm::RetornaValor()
{
    try {
        // With no ReturnFromField, nothing is returned except the label below.
        if (!m_button->ReturnFromField.isEmpty()) {
            if (m_button->CheckBoxes) {
                // With checkboxes, the marked rows' values go to Selecionados and the return
                // controls are left alone.
                Grid->SaveBookMarks()->Salva(Query, m_button->ReturnFromField);
                m_button->Selecionados = Grid->SaveBookMarks()->Values;
            } else {
                if (!Query->Active() || Query->IsEmpty())
                    throw EKxError(QStringLiteral("-Erro na atribuição do valor de Retorno!"));
                const QString value = ReturnText(Query->FieldByName(m_button->ReturnFromField));
                // The first target that is set gets the value; a lookup's dataset is put into edit
                // mode when it is only browsing.
                if (m_button->ReturnToEdit())
                    m_button->ReturnToEdit()->setText(value);
                else if (m_button->ReturnToCombo())
                    m_button->ReturnToCombo()->setCurrentText(value);
                else if (TKxDBLookupComboBox* lookup = m_button->ReturnToLookUp()) {
                    if (TKxField* target = lookup->GetField()) {
                        if (TKxClientDataSet* ds = target->DataSet(); ds && ds->State() == dsBrowse)
                            ds->Edit();
                        target->SetAsString(value);
                    }
                }
                // ValorRetorno is read by Execute after a modal OK; an embedded form sets
                // ValorSelecionado directly.
                ValorRetorno = value;
                if (Embutido)
                    m_button->ValorSelecionado = value;
            }
        }
        if (!m_button->AtribFieldLabel.isEmpty() && m_button->TLabel()) {
            if (!Query->Active() || Query->IsEmpty())
                throw EKxError(QStringLiteral("-Erro na atribuição do valor de Retorno!"));
            m_button->TLabel()->setText(ReturnText(Query->FieldByName(m_button->AtribFieldLabel)));
        }
    } catch (const EKxAbort&) {
        // Aborts pass through; any other error becomes the single return-value error.
        throw;
    } catch (const std::exception&) {
        throw EKxError(QStringLiteral("-Erro na atribuição do valor de Retorno!"));
    }
}

// --- advanced filter

QString TLookUpFrm::AdicionarAvancada(const QString& column, const QString& comparison, const QString& content,
                                      const QString& operador)
{
    // An unknown column is skipped silently; a refusal from KxCheckAdvancedEntry is returned for
    // the caller to show.
    const TKxSearchColumn c = SearchColumn(column);
    if (c.Name.isEmpty())
        return QString();
    const QString refusal = KxCheckAdvancedEntry(c.DataType, content);
    if (!refusal.isEmpty())
        return refusal;
    // The content is stored uppercased.
    AdvancedRows.append(KxMakeAdvancedRow(c, comparison, content.toUpper(), operador));
    return QString();
}

void TLookUpFrm::FiltrarAvancada()
{
    // The condition is built from every row, and the rows are saved to the .pes file when there is
    // a ConfigName.
    AdvancedFilter = KxAdvancedCondition(AdvancedRows, SearchColumns());
    if (!ConfigName.isEmpty()) {
        QDir().mkpath(PastaConfig());
        QSaveFile file(ConfigPath(QStringLiteral(".pes")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            file.write(KxAdvancedRowsToText(AdvancedRows).toUtf8());
            file.commit();
        }
    }
}

void TLookUpFrm::ApagarGradeAvancada()
{
    if (!ConfigName.isEmpty())
        QFile::remove(ConfigPath(QStringLiteral(".pes")));
    AdvancedRows.clear();
    AdvancedFilter = TKxSqlCondition();
}

bool TLookUpFrm::Button2Click()
{
    // Rows saved in the .pes file replace the ones in memory before the dialog opens.
    if (!ConfigName.isEmpty()) {
        QFile file(ConfigPath(QStringLiteral(".pes")));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            AdvancedRows = KxAdvancedRowsFromText(QString::fromUtf8(file.readAll()));
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Avançada"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.resize(width(), dialog.height());
    auto* layout = new QVBoxLayout(&dialog);
    auto* entry = new QHBoxLayout;
    auto* field = new QComboBox(&dialog);
    for (const TKxSearchColumn& c : SearchColumns())
        field->addItem(c.Name);
    auto* comparison = new QComboBox(&dialog);
    auto* content = new TKxEdit(&dialog);
    auto* operador = new QComboBox(&dialog);
    operador->addItems({QStringLiteral("E"), QStringLiteral("OU")});
    auto* add = new QPushButton(QStringLiteral("Adicionar"), &dialog);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Campo para Pesquisa", field}, {"Comparação", comparison}, {"Conteúdo", content}, {"Operador", operador}}) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(caption), &dialog));
        box->addWidget(w);
        entry->addLayout(box);
    }
    entry->addWidget(add, 0, Qt::AlignBottom);
    layout->addLayout(entry);
    auto* table = new QTableWidget(0, 7, &dialog);
    table->setFixedHeight(200);
    // A width of 0 hides the column, leaving Operador, Column, Comparison and Content shown.
    const int widths[] = {0, 50, 0, 150, 100, 0, 200};
    for (int i = 0; i < 7; ++i) {
        table->setColumnWidth(i, widths[i]);
        table->setColumnHidden(i, widths[i] == 0);
    }
    table->horizontalHeader()->hide();
    layout->addWidget(table);
    auto* clipboard = new QCheckBox(QStringLiteral("Instrução SQL na Área de Transferência"), &dialog);
    layout->addWidget(clipboard);
    auto* bottom = new QHBoxLayout;
    auto* eraseLine = new QPushButton(QStringLiteral("Apagar Linha: "), &dialog);
    auto* lineNumber = new QSpinBox(&dialog);
    // Line numbers count from 1; 0 selects no line, and fillTable sets the maximum.
    lineNumber->setMinimum(0);
    auto* eraseGrid = new QPushButton(QStringLiteral("Apagar Grade"), &dialog);
    auto* filter = new QPushButton(QStringLiteral("Filtrar"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    for (QWidget* w : {static_cast<QWidget*>(eraseLine), static_cast<QWidget*>(lineNumber),
                       static_cast<QWidget*>(eraseGrid), static_cast<QWidget*>(filter), static_cast<QWidget*>(cancel)})
        bottom->addWidget(w);
    layout->addLayout(bottom);

    auto fillTable = [&]() {
        table->setRowCount(AdvancedRows.size());
        for (int r = 0; r < AdvancedRows.size(); ++r) {
            const TKxAdvancedRow& a = AdvancedRows[r];
            const QStringList cells{a.Joiner, a.Operador, a.Expression, a.Column, a.Comparison, a.ComparisonSql, a.Content};
            for (int c = 0; c < 7; ++c)
                table->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        lineNumber->setMaximum(AdvancedRows.size());
    };
    auto fillComparisons = [&]() {
        comparison->clear();
        const TKxSearchColumn c = SearchColumn(field->currentText());
        for (const auto& op : KxAdvancedOperators(c.DataType))
            comparison->addItem(op.first);
        // Date columns get the same date mask as the main search box.
        content->SetMascara(KxDateSearchType(c.DataType) ? QStringLiteral("!99/99/0000;1; ") : QString());
    };
    fillTable();
    fillComparisons();
    connect(field, &QComboBox::activated, &dialog, fillComparisons);
    connect(add, &QPushButton::clicked, &dialog, [&]() {
        const QString refusal =
            AdicionarAvancada(field->currentText(), comparison->currentText(), content->text(), operador->currentText());
        if (!refusal.isEmpty()) {
            Mensagem(refusal);
            return;
        }
        content->clear();
        fillTable();
    });
    connect(eraseLine, &QPushButton::clicked, &dialog, [&]() {
        const int n = lineNumber->value();
        if (n > 0 && n <= AdvancedRows.size()) {
            // The row is blanked in place, so later rows keep their numbers.
            AdvancedRows[n - 1] = TKxAdvancedRow();
            fillTable();
        }
    });
    connect(eraseGrid, &QPushButton::clicked, &dialog, [&]() {
        // Erasing the grid closes the dialog without a search.
        ApagarGradeAvancada();
        dialog.reject();
    });
    connect(filter, &QPushButton::clicked, &dialog, [&]() {
        FiltrarAvancada();
        dialog.accept();
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A search runs only after Filtrar, and only with a non-empty condition.
    if (dialog.exec() != QDialog::Accepted || AdvancedFilter.IsEmpty())
        return false;
    Search(true);
    if (clipboard->isChecked()) {
        // The command actually opened is copied, after BeforeActiveQuery and the other changes.
        QApplication::clipboard()->setText(Query->CommandText());
        Mensagem(QStringLiteral("Use [Ctrl + V] para utilizar a instrução SQL!"));
    }
    return true;
}

// --- settings files

QString TLookUpFrm::PastaConfig()
{
    // Order of choice: the SetPastaConfig folder, then a writable "Confs" next to the executable,
    // then "Confs" under the application data location.
    if (!g_pastaConfig.isEmpty())
        return g_pastaConfig;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Confs"));
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Confs"));
}

void TLookUpFrm::SetPastaConfig(const QString& folder)
{
    g_pastaConfig = folder;
}

QString TLookUpFrm::ConfigPath(const QString& extension) const
{
    // Example: ConfigName "frmClientes" and ConfigUser "admin" with ".grd" give
    // "frmClientesadmin.grd".
    return QDir(PastaConfig()).filePath(SafeName(ConfigName) + SafeName(ConfigUser) + extension);
}

void TLookUpFrm::SaveGrd()
{
    if (ConfigName.isEmpty())
        return;
    // Widths are stored from the grid first; columns are written in visual header order, so moved
    // columns reload in that order.
    Grid->StoreWidths();
    QJsonArray columns;
    const QHeaderView* header = Grid->horizontalHeader();
    for (int visual = 0; visual < Grid->Columns().size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const TKxDbGridColumn& c = Grid->Columns()[logical];
        columns.append(QJsonObject{{QStringLiteral("FieldName"), c.FieldName},
                                   {QStringLiteral("Title"), c.Title},
                                   {QStringLiteral("Width"), c.Width},
                                   {QStringLiteral("Visible"), c.Visible}});
    }
    QDir().mkpath(PastaConfig());
    QSaveFile file(ConfigPath(QStringLiteral(".grd")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(columns).toJson());
        file.commit();
    }
}

bool TLookUpFrm::LoadGrd()
{
    if (ConfigName.isEmpty())
        return false;
    QFile file(ConfigPath(QStringLiteral(".grd")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Unreadable JSON gives an empty array and leaves the grid as it is.
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).array();
    if (saved.isEmpty())
        return false;
    // Only columns the result still has; the others keep their defaults, after the saved ones.
    QVector<TKxDbGridColumn> old = Grid->Columns();
    QVector<TKxDbGridColumn> columns;
    for (const QJsonValue& v : saved) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("FieldName")).toString();
        for (int i = 0; i < old.size(); ++i) {
            if (old[i].FieldName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            TKxDbGridColumn c = old[i];
            c.Title = o.value(QStringLiteral("Title")).toString(c.Title);
            // Saved widths are clamped to 10..2000.
            c.Width = qBound(10, o.value(QStringLiteral("Width")).toInt(c.Width), 2000);
            // A column is shown only if it was saved visible and is either the check column or
            // allowed by KxColumnVisible with an empty list.
            c.Visible = o.value(QStringLiteral("Visible")).toBool(c.Visible) &&
                        (c.IsCheck() || KxColumnVisible(QString(), c.FieldName));
            columns << c;
            // A matched column is removed, so a name repeated in the file is used once.
            old.remove(i);
            break;
        }
    }
    columns += old;
    Grid->Columns() = columns;
    Grid->ColumnsChanged();
    return true;
}

void TLookUpFrm::SaveIni()
{
    if (ConfigName.isEmpty())
        return;
    QDir().mkpath(PastaConfig());
    QSettings ini(ConfigPath(QStringLiteral(".ini")), QSettings::IniFormat);
    // The choices are saved as indexes, not names, so they only fit while the column list keeps
    // its order.
    ini.setValue(QStringLiteral("BuscaOrdem/Busca"), cbField->currentIndex());
    ini.setValue(QStringLiteral("BuscaOrdem/Ordem"), cbSort->currentIndex());
    ini.setValue(QStringLiteral("MaxReg/Max"), EdtMaxReg->text());
    ini.setValue(QStringLiteral("FieldTot/FieldName"), CampoTotal);
    ini.sync();
}

void TLookUpFrm::ReadIni()
{
    // Nothing is restored without a ConfigName or an existing .ini file.
    if (ConfigName.isEmpty() || !QFileInfo::exists(ConfigPath(QStringLiteral(".ini"))))
        return;
    QSettings ini(ConfigPath(QStringLiteral(".ini")), QSettings::IniFormat);
    const int busca = ini.value(QStringLiteral("BuscaOrdem/Busca"), 0).toInt();
    const int ordem = ini.value(QStringLiteral("BuscaOrdem/Ordem"), 0).toInt();
    // Out-of-range indexes are ignored; a valid field index also reruns cbFieldChange, which
    // clears the search text.
    if (busca >= 0 && busca < cbField->count()) {
        cbField->setCurrentIndex(busca);
        cbFieldChange();
    }
    if (ordem >= 0 && ordem < cbSort->count())
        cbSort->setCurrentIndex(ordem);
    const QString max = ini.value(QStringLiteral("MaxReg/Max"), QStringLiteral("1000")).toString();
    static const QRegularExpression digits(QStringLiteral("^\\d{0,9}$"));
    // The limit must be up to 9 digits; anything else, or a missing key, gives 1000.
    EdtMaxReg->setText(digits.match(max.trimmed()).hasMatch() ? max.trimmed() : QStringLiteral("1000"));
    CampoTotal = ini.value(QStringLiteral("FieldTot/FieldName")).toString();
    btnTotalizador->setVisible(!CampoTotal.isEmpty());
    if (!CampoTotal.isEmpty())
        btnTotalizador->setText(QStringLiteral("TOTAL ") + CampoTotal);
}

void TLookUpFrm::BuildPopupMenu()
{
    // The menu is rebuilt from scratch, and the old one is deleted.
    delete m_popup;
    m_popup = new QMenu(this);
    const QString grid = Grid->objectName().isEmpty() ? QStringLiteral("Grid") : Grid->objectName();
    for (int i = 0; i < Grid->Columns().size(); ++i) {
        const TKxDbGridColumn& c = Grid->Columns()[i];
        QAction* a = m_popup->addAction(c.FieldName);
        a->setObjectName(QStringLiteral("PM%1_%2").arg(grid).arg(i));
        a->setCheckable(true);
        a->setChecked(c.Visible);
        connect(a, &QAction::toggled, this, [this, i](bool on) { Grid->SetColumnVisible(i, on); });
    }
    m_popup->addSeparator();
    QMenu* totals = m_popup->addMenu(QStringLiteral("Totalizadores"));
    for (int i = 0; i < Grid->Columns().size(); ++i) {
        TKxField* f = Query->FindField(Grid->Columns()[i].FieldName);
        // Only BCD, FMTBcd and currency columns can be totalled.
        if (!f || !(f->DataType() == ftFMTBcd || f->DataType() == ftBCD || f->DataType() == ftCurrency))
            continue;
        QAction* a = totals->addAction(f->FieldName());
        a->setObjectName(QStringLiteral("PMTot%1_%2").arg(grid).arg(i));
        const QString name = f->FieldName();
        connect(a, &QAction::triggered, this, [this, name]() {
            CampoTotal = name;
            SaveIni();
            btnTotalizador->setText(QStringLiteral("TOTAL ") + CampoTotal);
            btnTotalizador->show();
        });
    }
    m_popup->addSeparator();
    connect(m_popup->addAction(QStringLiteral("Restaurar Padrão")), &QAction::triggered, this, [this]() {
        KxProtege([&] {
            RestaurarPadrao();
        });
    });
    connect(m_popup->addAction(QStringLiteral("Salvar Config.")), &QAction::triggered, this, [this]() {
        SaveGrd();
        SaveIni();
    });
    connect(m_popup->addAction(QStringLiteral("Exportar para HTML")), &QAction::triggered, this, [this]() {
        const QString name = AskHtmlFileName
                                 ? AskHtmlFileName(this)
                                 : QFileDialog::getSaveFileName(this, QStringLiteral("Exportando dados para HTML"),
                                                                QString(), QStringLiteral("*.html"));
        if (name.isEmpty())
            return;
        // ".html" is added unless the name already ends with it, in any case.
        ExportHtml(name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".html"));
    });
}

void TLookUpFrm::RestaurarPadrao()
{
    // The defaults are rebuilt and saved over the .grd file, the total is dropped, and the .ini is
    // saved and read back before searching again in the last mode.
    RebuildGridColumns();
    BuildPopupMenu();
    SaveGrd();
    CampoTotal.clear();
    btnTotalizador->hide();
    SaveIni();
    ReadIni();
    Search(ModoAvancado);
}

QString TLookUpFrm::GridHtml() const
{
    QString html;
    QTextStream out(&html);
    out << "<html><head><title>.:Kova ERP:.</title>\n<style type=text/css>\n"
        << "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 4px}th{background:#A6CAF0}\n"
        << "</style>\n</head><body>\n<table>\n<tr>";
    QVector<int> shown;
    for (int i = 0; i < Grid->Columns().size(); ++i) {
        const TKxDbGridColumn& c = Grid->Columns()[i];
        // Only visible, non-check columns are exported; cells use the model's display text,
        // HTML-escaped.
        if (c.Visible && !c.IsCheck()) {
            shown << i;
            out << "<th>" << c.Title.toHtmlEscaped() << "</th>";
        }
    }
    out << "</tr>\n";
    const int rows = Grid->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        out << "<tr>";
        for (int i : std::as_const(shown))
            out << "<td>" << Grid->model()->index(r, i).data().toString().toHtmlEscaped() << "</td>";
        out << "</tr>\n";
    }
    out << "</table>\n</body></html>\n";
    return html;
}

bool TLookUpFrm::ExportHtml(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(GridHtml().toUtf8());
    // The file is replaced only when commit succeeds, and the result tells the caller whether it
    // did.
    return file.commit();
}
