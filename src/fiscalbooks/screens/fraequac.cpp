#include "fraequac.h"

#include "dmgr.h"
#include "grcalckeypad.h"
#include "grcalctable.h"
#include "grfrmeditvar.h"
#include "grmetadata.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

void AdicionaRamo(QTreeWidgetItem* pai, TGRXMLProp* prop)
{
    for (int i = 0; i < prop->ChildCount(); ++i) {
        TGRXMLProp* filho = prop->Children()->GetItem(i);
        auto* item = new QTreeWidgetItem(pai, {filho->Name()});
        AdicionaRamo(item, filho);
    }
}

template <class F>
void ProtegeEquac(F acao)
{
    KxProtege([&] {
        acao();
    });
}

}  // namespace

TFraEquac::TFraEquac(QWidget* parent)
    : QWidget(parent)
    , Propriedades(new TGRXMLReader(this))
{
    setObjectName(QStringLiteral("FraEquac"));
    Propriedades->SetCreateOnSeek(true);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;

    auto* campos = new QGroupBox(QStringLiteral("Campos"), this);
    auto* layCampos = new QVBoxLayout(campos);
    Tree = new QTreeWidget(campos);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    btnAddTree = new QPushButton(QStringLiteral("&Adicionar à formula"), campos);
    btnAddTree->setObjectName(QStringLiteral("btnAddTree"));
    layCampos->addWidget(Tree);
    layCampos->addWidget(btnAddTree);

    auto* variaveis = new QGroupBox(QStringLiteral("Variáveis"), this);
    auto* layVars = new QVBoxLayout(variaveis);
    Vars = new QTreeWidget(variaveis);
    Vars->setObjectName(QStringLiteral("Vars"));
    Vars->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Valor")});
    Vars->setRootIsDecorated(false);
    auto* botoesVars = new QHBoxLayout;
    auto botao = [variaveis](const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, variaveis);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    btnAddVari = botao("btnAddVari", QStringLiteral("&Nova"));
    btnEditVar = botao("btnEditVar", QStringLiteral("&Editar"));
    btnExcVar = botao("btnExcVar", QStringLiteral("&Excluir"));
    btnAddVar = botao("btnAddVar", QStringLiteral("&Adicionar à formula"));
    for (QPushButton* b : {btnAddVari, btnEditVar, btnExcVar})
        botoesVars->addWidget(b);
    layVars->addWidget(Vars);
    layVars->addLayout(botoesVars);
    layVars->addWidget(btnAddVar);

    KeyPad = new TGRCalcKeyPad(this);
    KeyPad->setObjectName(QStringLiteral("KeyPad"));
    topo->addWidget(campos, 1);
    topo->addWidget(variaveis, 1);
    topo->addWidget(KeyPad, 0, Qt::AlignBottom);
    layout->addLayout(topo, 1);

    Calc = new TGRCalcTable(this);
    Calc->setObjectName(QStringLiteral("Calc"));
    layout->addWidget(Calc);

    connect(KeyPad, &TGRCalcKeyPad::OnButtonClick, this, [this](int, int, QPushButton* b) {
        if (!b->text().isEmpty())
            Calc->TypeChar(b->text().at(0));
    });
    connect(btnAddTree, &QPushButton::clicked, this, [this] { ProtegeEquac([this] { AdicionaCampo(); }); });
    connect(btnAddVar, &QPushButton::clicked, this, [this] { ProtegeEquac([this] { AdicionaVariavel(); }); });
    connect(btnAddVari, &QPushButton::clicked, this, [this] { ProtegeEquac([this] { EditaVariavel(QStringLiteral("NOVO")); }); });
    connect(btnEditVar, &QPushButton::clicked, this, [this] { ProtegeEquac([this] { EditaVariavel(QStringLiteral("EDITAR")); }); });
    connect(btnExcVar, &QPushButton::clicked, this, [this] { ProtegeEquac([this] { EditaVariavel(QStringLiteral("EXCLUIR")); }); });
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { AtualizaBotoes(); });
    connect(Vars, &QTreeWidget::currentItemChanged, this, [this] { AtualizaBotoes(); });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnAddTree->isEnabled())
            btnAddTree->click();
    });
    connect(Vars, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnAddVar->isEnabled())
            btnAddVar->click();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{this, Calc, Tree, Vars})
        w->installEventFilter(this);
    ExecutaDialogoVar = [](TGRFrmEditVar* dialogo) { return dialogo->exec() != QDialog::Rejected; };
    AtualizaBotoes();
}

TFraEquac::~TFraEquac() = default;

TGRMetaData* TFraEquac::Meta() const
{
    return DMGR()->Meta;
}

QString TFraEquac::GetFormula() const
{
    return Calc->CalcString();
}

void TFraEquac::Carrega()
{
    if (QPushButton* igual = KeyPad->GetButton(0, 4))
        igual->setText(QStringLiteral("<"));
    Calc->SetCalcString(m_formula);
    CarregaVariaveis();
    CarregaCampos();
    AtualizaBotoes();
}

void TFraEquac::CarregaVariaveis()
{
    Vars->clear();
    TKxDataSet* lista = Meta()->OpenVariables();
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const QString nome = lista->FieldByName(QStringLiteral("PK_VARS"))->AsString();
        QString valor = QString::number(lista->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 'g', 15);
        valor.replace(QLatin1Char('.'), QLatin1Char(','));
        new QTreeWidgetItem(Vars, {nome, valor});
    }
    AtualizaBotoes();
}

void TFraEquac::CarregaCampos()
{
    Tree->clear();
    auto* raiz = new QTreeWidgetItem(Tree, {QStringLiteral("Campos")});
    if (TGRXMLProp* root = Propriedades->GetRoot())
        AdicionaRamo(raiz, root);
}

void TFraEquac::AtualizaBotoes()
{
    const bool variavel = Vars->currentItem() != nullptr;
    btnAddVar->setEnabled(variavel);
    btnEditVar->setEnabled(variavel);
    btnExcVar->setEnabled(variavel);
    QTreeWidgetItem* no = Tree->currentItem();
    btnAddTree->setEnabled(no && no->childCount() == 0);
}

void TFraEquac::AdicionaCampo()
{
    if (QTreeWidgetItem* no = Tree->currentItem(); no && no->childCount() == 0)
        Calc->AddOperand(no->text(0), QStringLiteral("@"));
}

void TFraEquac::AdicionaVariavel()
{
    if (QTreeWidgetItem* item = Vars->currentItem())
        Calc->AddOperand(item->text(0), QStringLiteral("&"));
}

void TFraEquac::EditaVariavel(const QString& acao)
{
    QTreeWidgetItem* atual = Vars->currentItem();
    if (acao == QLatin1String("EXCLUIR")) {
        if (!atual)
            return;
        Meta()->DeleteVariable(atual->text(0));
        CarregaVariaveis();
        return;
    }
    TGRFrmEditVar dialogo(this);
    if (acao == QLatin1String("EDITAR")) {
        if (!atual)
            return;
        QString valor = QString::number(Meta()->GetVariable(atual->text(0)), 'g', 15);
        dialogo.SetVar(atual->text(0), valor.replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    if (!ExecutaDialogoVar(&dialogo))
        return;
    QString texto = dialogo.Valor();
    texto.remove(QLatin1Char('.'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor numérico válido.").arg(dialogo.Valor()));
    Meta()->SetVariable(dialogo.Nome(), valor);
    CarregaVariaveis();
}

bool TFraEquac::TeclaDigitada(int tecla, const QString& texto)
{
    if (tecla == Qt::Key_Backspace) {
        Calc->TypeChar(QLatin1Char('<'));
        return true;
    }
    if (tecla == Qt::Key_Left) {
        Calc->MoveEsquerda();
        return true;
    }
    if (tecla == Qt::Key_Right) {
        Calc->MoveDireita();
        return true;
    }
    if (texto.size() != 1)
        return false;
    QChar c = texto.at(0);
    if (c == QLatin1Char('.'))
        c = QLatin1Char(',');
    if (!c.isDigit() && !QStringLiteral("(*+-/,").contains(c))
        return true;  // ignored
    if (QPushButton* botao = KeyPad->FindButton(QString(c)))
        botao->click();
    return true;
}

bool TFraEquac::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == this || objeto == Calc)) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (TeclaDigitada(tecla->key(), tecla->text()))
            return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// The add buttons stand in the same column layouts as the tree and the
// list, so they keep their widths as the frame is resized.
void TFraEquac::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
}
