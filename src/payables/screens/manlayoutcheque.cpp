#include "manlayoutcheque.h"

#include "fralayout.h"
#include "layoutcheque.h"

#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manlayoutcheque {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

double Real(const QString& texto)
{
    bool ok = false;
    const double valor = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? valor : 0;
}

QString TextoReal(double valor)
{
    return valor == 0 ? QString() : QString::number(valor).replace(QLatin1Char('.'), QLatin1Char(','));
}

TKxConnection* Conexao(TKxDataSet* ds)
{
    return ds->Connection() ? ds->Connection() : TKxConnection::GetDefault();
}

} // namespace manlayoutcheque

TmanLayoutCheque::TmanLayoutCheque(QWidget* parent) : TFormPadraoSql(parent)
{
    using namespace manlayoutcheque;
    setObjectName(QStringLiteral("manLayoutCheque"));
    SetCaption(U("Layout de Cheques - Impressão"));

    qGrLayout = new TKxDataSet(this);
    qGrLayout->Name = QStringLiteral("qGrLayout");
    qGrLayout->setObjectName(qGrLayout->Name);
    qGrLayout->SetCommandText(QStringLiteral("SELECT * FROM GRLAYOUT\nWHERE PK_LAYOUT=:PK_LAYOUT"));
    qGrLayout->SetParamByName(QStringLiteral("PK_LAYOUT"), QStringLiteral("0"));
    auto* fonte = new TKxDataSource(this);
    fonte->SetDataSet(qGrLayout);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select Descricao as \"Descrição\", PK_LayOut\nfrom GrLayOut\n"
                                        "where GRUPO = 'CHEQUE'")});
    LookUpForm1->ReturnFromField = QStringLiteral("PK_LAYOUT");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* v = new QVBoxLayout(pnlDados);
    v->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGridLayout;
    DESCRICAO = new TLabelDBEdit(pnlDados);
    DESCRICAO->setObjectName(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetDataSource(fonte);
    DESCRICAO->SetDataField(QStringLiteral("DESCRICAO"));
    const auto rotulo = [this, g](const char* texto, QWidget* campo, int linha, int coluna, int largura = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(texto), pnlDados), linha, coluna);
        g->addWidget(campo, linha, coluna + 1, 1, largura);
    };
    const auto spin = [this](const char* nome, int minimo, int maximo) {
        auto* s = new QSpinBox(pnlDados);
        s->setObjectName(QString::fromLatin1(nome));
        s->setRange(minimo, maximo);
        return s;
    };
    const auto linha = [this](const char* nome) {
        auto* e = new QLineEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(80);
        return e;
    };
    qtdLinhas = spin("qtdLinhas", 1, 999);
    qtdColunas = spin("qtdColunas", 1, 999);
    chkMatricial = new QCheckBox(QStringLiteral("Matricial"), pnlDados);
    chkMatricial->setObjectName(QStringLiteral("chkMatricial"));
    edtChequesPorPagina = spin("edtChequesPorPagina", 0, 99);
    edtAlturaCheque = linha("edtAlturaCheque");
    edtLarguraCheque = linha("edtLarguraCheque");
    edtLinhasMargem = spin("edtLinhasMargem", 0, 999);
    edtPortaCheque = linha("edtPortaCheque");
    cbModeloImpressora = new QComboBox(pnlDados);
    cbModeloImpressora->setObjectName(QStringLiteral("cbModeloImpressora"));
    cbModeloImpressora->addItems({QStringLiteral("Bematech"), QStringLiteral("Elgin")});
    rotulo("Descrição", DESCRICAO, 0, 0, 5);
    rotulo("Qtd. Linhas", qtdLinhas, 1, 0);
    rotulo("Qtd. Colunas", qtdColunas, 1, 2);
    g->addWidget(chkMatricial, 1, 4);
    rotulo("Cheq. por Página", edtChequesPorPagina, 1, 5);
    rotulo("Altura Cheque", edtAlturaCheque, 2, 0);
    rotulo("Largura Cheque", edtLarguraCheque, 2, 2);
    rotulo("Qtd. Linhas Margem", edtLinhasMargem, 2, 4);
    rotulo("Porta Imp. Cheque", edtPortaCheque, 3, 0);
    rotulo("Modelo Impressora", cbModeloImpressora, 3, 2);
    g->setColumnStretch(6, 1);
    v->addLayout(g);
    fraLayout = new TfraLayout(pnlDados);
    v->addWidget(fraLayout, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlDados, 1);

    connect(qtdLinhas, &QSpinBox::valueChanged, this, [this](int n) { fraLayout->SetLines(n); });
    connect(qtdColunas, &QSpinBox::valueChanged, this, [this](int n) { fraLayout->SetCols(n); });

    btSaveLayout = new QAction(QStringLiteral("Exportar"), this);
    btSaveLayout->setObjectName(QStringLiteral("btSaveLayout"));
    btSaveLayout->setToolTip(QStringLiteral("Exportar layout"));
    btLoadLayout = new QAction(QStringLiteral("Importar"), this);
    btLoadLayout->setObjectName(QStringLiteral("btLoadLayout"));
    btLoadLayout->setToolTip(QStringLiteral("Importar layout"));
    connect(btSaveLayout, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btSaveLayoutClick();
        });
    });
    connect(btLoadLayout, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btLoadLayoutClick();
        });
    });
    EscolheArquivo = [this](bool salvar) {
        const QString filtro = QStringLiteral("Arquivos de Layout (*.ch)");
        if (!salvar)
            return QFileDialog::getOpenFileName(this, QStringLiteral("Importar layout"), QString(), filtro);
        QFileDialog dialogo(this, QStringLiteral("Exportar layout"), QString(), filtro);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("lay"));
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty()
                   ? dialogo.selectedFiles().first()
                   : QString();
    };
}

TmanLayoutCheque::~TmanLayoutCheque() = default;

void TmanLayoutCheque::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qGrLayout);
    ToolNavigator1->AddButton(btSaveLayout);
    ToolNavigator1->AddButton(btLoadLayout);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
    fraLayout->SetMacros({QStringLiteral("Valor"), QStringLiteral("Extenso1aLinha"), QStringLiteral("Extenso2aLinha"),
                          QStringLiteral("Favorecido"), QStringLiteral("Estado"), QStringLiteral("Municipio"),
                          QStringLiteral("Dia"), QStringLiteral("Mes"), QStringLiteral("Ano")});
    MostraLayout(QString());
}

void TmanLayoutCheque::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_pesquisaCriada) {
        m_pesquisaCriada = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TmanLayoutCheque::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qGrLayout->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanLayoutCheque::HabilitaEdicao(bool editando)
{
    pnlDados->setEnabled(editando);
    btSaveLayout->setEnabled(!editando);
    btLoadLayout->setEnabled(editando);
    if (editando && (qGrLayout->State() == dsEdit || qGrLayout->State() == dsInsert))
        DESCRICAO->setFocus();
}

void TmanLayoutCheque::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qGrLayout->Close();
    if (KxPageControl->currentWidget() != KxPagDados)
        return;
    const QString chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_LAYOUT")).trimmed();
    qGrLayout->SetParamByName(QStringLiteral("PK_LAYOUT"), chave.isEmpty() ? QStringLiteral("-1") : chave);
    qGrLayout->Open();
    MostraLayout(qGrLayout->IsEmpty() ? QString() : qGrLayout->FieldByName(QStringLiteral("DATA"))->AsString());
    HabilitaEdicao(false);
}

bool TmanLayoutCheque::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanLayoutCheque::MostraLayout(const QString& xml)
{
    fraLayout->LoadXML(xml);
    qtdLinhas->blockSignals(true);
    qtdColunas->blockSignals(true);
    qtdLinhas->setValue(fraLayout->Lines());
    qtdColunas->setValue(fraLayout->Cols());
    qtdLinhas->blockSignals(false);
    qtdColunas->blockSignals(false);
    const TConfigLayoutCheque config = layoutcheque::LeConfig(xml);
    chkMatricial->setChecked(config.Matricial);
    edtChequesPorPagina->setValue(config.ChequesPorPagina);
    edtAlturaCheque->setText(manlayoutcheque::TextoReal(config.AlturaCheque));
    edtLarguraCheque->setText(manlayoutcheque::TextoReal(config.LarguraCheque));
    edtLinhasMargem->setValue(int(config.LinhasMargem));
    edtPortaCheque->setText(config.PortaCheque);
    cbModeloImpressora->setCurrentIndex(qBound(0, config.ModeloImpressora, 1));
}

bool TmanLayoutCheque::ValidaDados()
{
    if (qGrLayout->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        Mensagem(manlayoutcheque::U("Descrição não pode ser vazia!"));
        DESCRICAO->setFocus();
        return false;
    }
    return true;
}

void TmanLayoutCheque::GravaLayout()
{
    using namespace manlayoutcheque;
    TConfigLayoutCheque config;
    config.Matricial = chkMatricial->isChecked();
    config.ChequesPorPagina = edtChequesPorPagina->value();
    config.AlturaCheque = Real(edtAlturaCheque->text());
    config.LarguraCheque = Real(edtLarguraCheque->text());
    config.LinhasMargem = edtLinhasMargem->value();
    config.PortaCheque = edtPortaCheque->text();
    config.ModeloImpressora = cbModeloImpressora->currentIndex();
    const QString xml = layoutcheque::AplicaConfig(fraLayout->GetXML(), config);
    qGrLayout->FieldByName(QStringLiteral("DATA"))->SetAsString(xml);
    TKxField* descricao = qGrLayout->FieldByName(QStringLiteral("DESCRICAO"));
    descricao->SetAsString(descricao->AsString().toUpper());
    const bool novo = qGrLayout->State() == dsInsert;
    TKxField* chave = qGrLayout->FieldByName(QStringLiteral("PK_LAYOUT"));
    // A row already saved keeps its key (the accounts point at it) and stays
    // a cheque layout, whatever file was imported into it.
    if (novo || chave->AsString().trimmed().isEmpty())
        chave->SetAsString(layoutcheque::ChaveAoGravar(true, QString(), fraLayout->XmlId()));
    qGrLayout->FieldByName(QStringLiteral("GRUPO"))->SetAsString(layoutcheque::kGrupo);
    HabilitaEdicao(false);
}

void TmanLayoutCheque::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        try {
            trap = ValidaDados();
            if (trap)
                GravaLayout();
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
        }
        break;
    default:
        break;
    }
}

void TmanLayoutCheque::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        MostraLayout(QString());
        HabilitaEdicao(true);
        break;
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            HabilitaEdicao(operation == kxNavGravar);
            break;
        }
        if (manlayoutcheque::Conexao(qGrLayout)->InTransaction())
            manlayoutcheque::Conexao(qGrLayout)->Commit();
        HabilitaEdicao(false);
        break;
    case kxNavCancelar:
        MostraLayout(qGrLayout->Active() && !qGrLayout->IsEmpty()
                         ? qGrLayout->FieldByName(QStringLiteral("DATA"))->AsString()
                         : QString());
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}

void TmanLayoutCheque::btSaveLayoutClick()
{
    if (!qGrLayout->Active() || qGrLayout->IsEmpty())
        return;
    const QString arquivo = EscolheArquivo(true);
    if (arquivo.isEmpty())
        return;
    layoutcheque::Exporta(arquivo, qGrLayout->FieldByName(QStringLiteral("DATA"))->AsString(),
                          qGrLayout->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                          qGrLayout->FieldByName(QStringLiteral("GRUPO"))->AsString(),
                          qGrLayout->FieldByName(QStringLiteral("PK_LAYOUT"))->AsString());
}

void TmanLayoutCheque::btLoadLayoutClick()
{
    if (qGrLayout->State() != dsEdit && qGrLayout->State() != dsInsert)
        return;
    const QString arquivo = EscolheArquivo(false);
    if (arquivo.isEmpty())
        return;
    const TLayoutChequeArquivo lido = layoutcheque::Importa(arquivo);
    MostraLayout(lido.Xml);
    // A file brings the identifier of the layout it came from; a new row
    // must not take the key of a row already saved.
    if (qGrLayout->State() == dsInsert)
        fraLayout->SetXmlId(TGRXMLReader::NewXMLGUID());
    // Only the description comes from the file: the row keeps its key and
    // its group, and a new row takes its key when saved.
    qGrLayout->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(lido.Descricao);
}
