/*
 * Builds the formula editor: a frame whose field tree, report-variable list and keypad feed one
 * calculator strip, and a dialog that adds a name and checks the formula before closing. A chosen
 * field enters the strip as an operand marked "@" with its column ID, and a variable enters by
 * name marked "&". Keypad clicks and keys typed on the frame become characters typed into the
 * strip. The variable list is read from the meta data and rebuilt after every change to it.
 * SetCategory and SetEquation only store values, and Setup pushes them into the widgets when the
 * dialog is shown.
 */
#include "grfraequation.h"

#include "grcalckeypad.h"
#include "grcalctable.h"
#include "grfracattree.h"
#include "grfradbtree.h"
#include "grfrmeditvar.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

// Fields and their button sit on the left, variables with their buttons in the middle and the
// keypad at the bottom right, all above the strip.
TFraEquation::TFraEquation(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* campos = new QVBoxLayout();
    campos->addWidget(new QLabel(QStringLiteral("Campos"), this));
    FraTree = new TGRFraTreeCat(this);
    FraTree->NumericOnly = true;
    FraTree->DropTarget = false;
    campos->addWidget(FraTree, 1);
    btnAddTree = new QPushButton(QStringLiteral("&Adicionar à formula"), this);
    campos->addWidget(btnAddTree);
    auto* variaveis = new QVBoxLayout();
    Vars = new QTreeWidget(this);
    Vars->setObjectName(QStringLiteral("Vars"));
    Vars->setRootIsDecorated(false);
    Vars->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Valor")});
    variaveis->addWidget(Vars, 1);
    btnAddVar = new QPushButton(QStringLiteral("&Adicionar à formula"), this);
    variaveis->addWidget(btnAddVar);
    auto* botoes = new QHBoxLayout();
    btnNewVar = new QPushButton(QStringLiteral("&Nova"), this);
    btnEditVar = new QPushButton(QStringLiteral("&Editar"), this);
    btnDelVar = new QPushButton(QStringLiteral("&Excluir"), this);
    botoes->addWidget(btnNewVar);
    botoes->addWidget(btnEditVar);
    botoes->addWidget(btnDelVar);
    variaveis->addLayout(botoes);
    KeyPad = new TGRCalcKeyPad(this);
    top->addLayout(campos, 1);
    top->addLayout(variaveis, 1);
    top->addWidget(KeyPad, 0, Qt::AlignBottom);
    layout->addLayout(top, 1);
    Calc = new TGRCalcTable(this);
    layout->addWidget(Calc);

    // The first character of the button's caption is typed into the strip, and a button with an
    // empty caption types nothing. Because Setup relabels key (0,4) as "<", that key sends '<'.
    connect(KeyPad, &TGRCalcKeyPad::OnButtonClick, this, [this](int, int, QPushButton* button) {
        if (!button->text().isEmpty())
            Calc->TypeChar(button->text().at(0));
    });
    connect(btnAddTree, &QPushButton::clicked, this, [this] { AddField(); });
    connect(btnAddVar, &QPushButton::clicked, this, [this] { AddVariable(); });
    // EditVariable can throw EKxError for a non-numeric value, so these three handlers call it
    // inside KxProtege rather than directly.
    connect(btnNewVar, &QPushButton::clicked, this, [this] { KxProtege([this] { EditVariable(QStringLiteral("NOVA")); }); });
    connect(btnEditVar, &QPushButton::clicked, this,
            [this] { KxProtege([this] { EditVariable(QStringLiteral("EDITAR")); }); });
    connect(btnDelVar, &QPushButton::clicked, this,
            [this] { KxProtege([this] { EditVariable(QStringLiteral("EXCLUIR")); }); });
    connect(FraTree->Tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(FraTree->Tree, &QTreeWidget::itemDoubleClicked, this, [this] { AddField(); });
    connect(Vars, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(Vars, &QTreeWidget::itemDoubleClicked, this, [this] { AddVariable(); });
    // Nothing is current yet, so this leaves all five action buttons disabled.
    UpdateButtons();
}

TGRMetaData* TFraEquation::MetaData() const
{
    // A nil Meta falls back to the program's report meta data. Every read and write of a variable
    // goes through here.
    return Meta ? Meta : GetReportMetaData();
}

// Setup must run after SetEquation and SetCategory, because it copies m_equation and m_categorie
// into the strip and the field tree. The dialog runs it on show.
void TFraEquation::Setup()
{
    // KeyTyped finds the backspace key by the caption "<", so backspace only works after this
    // relabel.
    if (QPushButton* back = KeyPad->GetButton(0, 4))
        back->setText(QStringLiteral("<"));
    Calc->SetCalcString(m_equation);
    FraTree->SetCategorie(m_categorie);
    FillVariables();
    UpdateButtons();
}

QString TFraEquation::GetEquation() const
{
    return Calc->CalcString();
}

void TFraEquation::FocusStrip()
{
    Calc->setFocus();
}

// Rebuilds the list from the OpenVariables dataset. Each row holds the trimmed PK_VARS name and
// the VALOR value with a comma as the decimal mark.
void TFraEquation::FillVariables()
{
    Vars->clear();
    TKxDataSet* lista = MetaData()->OpenVariables();
    for (lista->First(); !lista->Eof(); lista->Next()) {
        // With 15 significant digits in 'g' format, 2.5 prints as "2.5" and becomes "2,5" on the
        // next line. A very large value such as 1e20 prints in exponent form, "1e+20".
        QString valor = QString::number(lista->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 'g', 15);
        valor.replace(QLatin1Char('.'), QLatin1Char(','));
        new QTreeWidgetItem(Vars, {lista->FieldByName(QStringLiteral("PK_VARS"))->AsString().trimmed(), valor});
    }
    UpdateButtons();
}

void TFraEquation::UpdateButtons()
{
    QTreeWidgetItem* node = FraTree->Tree->currentItem();
    // Only a non-root node that has a column can be added. Roots and nodes without a column leave
    // the button disabled.
    btnAddTree->setEnabled(node && node->parent() && NodeColumnOf(node));
    const bool variable = Vars->currentItem() != nullptr;
    btnAddVar->setEnabled(variable);
    btnEditVar->setEnabled(variable);
    btnDelVar->setEnabled(variable);
}

// Re-checks the same conditions as UpdateButtons, because a double-click reaches this method
// whatever the button state is.
void TFraEquation::AddField()
{
    QTreeWidgetItem* node = FraTree->Tree->currentItem();
    TGRMetaColumnInfo* column = NodeColumnOf(node);
    if (!node || !node->parent() || !column)
        return;
    Calc->AddOperand(node->text(0), QStringLiteral("@"), column->GetID());
}

void TFraEquation::AddVariable()
{
    // A variable goes in by its name with the "&" marker and no ID.
    if (QTreeWidgetItem* item = Vars->currentItem())
        Calc->AddOperand(item->text(0), QStringLiteral("&"));
}

// "EXCLUIR" deletes the current variable by its upper-cased name without a dialog. "EDITAR" fills
// the dialog with the current name and value, and "NOVA" opens it empty. Once the dialog is
// accepted, the value is parsed and stored under the trimmed name, and the list is reloaded.
void TFraEquation::EditVariable(const QString& action)
{
    QTreeWidgetItem* current = Vars->currentItem();
    if (action == QLatin1String("EXCLUIR")) {
        if (!current)
            return;
        MetaData()->DeleteVariable(current->text(0).toUpper());
        FillVariables();
        return;
    }
    TGRFrmEditVar dialog(this);
    if (action == QLatin1String("EDITAR")) {
        if (!current)
            return;
        QString valor = QString::number(MetaData()->GetVariable(current->text(0)), 'g', 15);
        dialog.SetVar(current->text(0), valor.replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    // When ExecEditVar is set it replaces the modal exec and decides acceptance.
    const bool ok = ExecEditVar ? ExecEditVar(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    QString texto = dialog.Valor();
    // Dots are taken as thousands separators and the comma as the decimal mark, so "1.234,5"
    // becomes "1234,5", then "1234.5", then 1234.5.
    texto.remove(QLatin1Char('.'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool number = false;
    const double valor = texto.toDouble(&number);
    // The message quotes the value as the user typed it, not the rewritten text.
    if (!number)
        throw EKxError(QStringLiteral("'%1' não é um valor numérico válido.").arg(dialog.Valor()));
    MetaData()->SetVariable(dialog.Nome().trimmed(), valor);
    FillVariables();
}

// Backspace clicks the "<" key, and the arrows move the strip's cursor. A single character is
// mapped '.' to ','; digits and "(*+-/," then click the keypad button with that caption. Any other
// single character is swallowed (returns true). Empty or longer key text returns false and goes on
// to the base handler.
bool TFraEquation::KeyTyped(int key, const QString& text)
{
    if (key == Qt::Key_Backspace) {
        if (QPushButton* back = KeyPad->FindButton(QStringLiteral("<")))
            back->click();
        return true;
    }
    if (key == Qt::Key_Left) {
        Calc->MoveEsquerda();
        return true;
    }
    if (key == Qt::Key_Right) {
        Calc->MoveDireita();
        return true;
    }
    if (text.size() != 1)
        return false;
    QChar c = text.at(0);
    if (c == QLatin1Char('.'))
        c = QLatin1Char(',');
    if (!c.isDigit() && !QStringLiteral("(*+-/,").contains(c))
        return true;
    if (QPushButton* button = KeyPad->FindButton(QString(c)))
        button->click();
    return true;
}

void TFraEquation::keyPressEvent(QKeyEvent* event)
{
    // Keys the frame did not take go to QWidget's normal handling.
    if (KeyTyped(event->key(), event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// --- TGRFrmEquation

TGRFrmEquation::TGRFrmEquation(QWidget* parent)
    : QDialog(parent)
{
    // The dialog stacks the name field, the equation frame, then validate on the left and OK and
    // cancel on the right.
    setWindowTitle(QStringLiteral("Equação"));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    auto* nome = new QHBoxLayout();
    nome->addWidget(new QLabel(QStringLiteral("Nome:"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    nome->addWidget(edName, 1);
    layout->addLayout(nome);
    fraEquation = new TFraEquation(this);
    layout->addWidget(fraEquation, 1);
    auto* botoes = new QHBoxLayout();
    btnValidar = new QPushButton(QStringLiteral("&Validar Equação"), this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addWidget(btnValidar);
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(cancel);
    layout->addLayout(botoes);
    connect(btnValidar, &QPushButton::clicked, this, [this] { Validate(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGRFrmEquation::SetCategory(TGRCategorie* categorie)
{
    fraEquation->SetCategory(categorie);
}

void TGRFrmEquation::SetEquation(const QString& text, const QString& name)
{
    fraEquation->SetEquation(text);
    edName->setText(name);
}

QString TGRFrmEquation::GetEquation() const
{
    return fraEquation->GetEquation();
}

void TGRFrmEquation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows caused by show() or exec() run Setup, not spontaneous ones from the window
    // system, so each programmatic show reloads fields, variables and the formula from the stored
    // values.
    if (!event->spontaneous()) {
        KxProtege([this] { fraEquation->Setup(); });
        fraEquation->FocusStrip();
    }
}

bool TGRFrmEquation::Validate()
{
    // The result of Normalize alone decides the message and the return value.
    const bool ok = fraEquation->Calc->Normalize();
    Mensagem(ok ? QStringLiteral("A equação está correta.") : QStringLiteral("A equação está INCORRETA."), 1);
    return ok;
}

void TGRFrmEquation::OkClick()
{
    // An empty formula is refused before Normalize is asked.
    if (fraEquation->GetEquation().isEmpty() || !fraEquation->Calc->Normalize()) {
        Mensagem(QStringLiteral("A equação digitada não é válida. Verifique por favor."), 1);
        return;
    }
    // The name is checked only after the formula passes. A blank or spaces-only name keeps the
    // dialog open with focus on the name field.
    if (edName->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe um nome para este campo."), 1);
        edName->setFocus();
        return;
    }
    accept();
}
