#include "frmmudancainstrucaocobrancannf.h"

#include "chequeterceirotelas.h"
#include "instrucaocobrancahandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmmudancainstrucao {

using chequeterceirotelas::Protegido;
using chequeterceirotelas::U;

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

} // namespace frmmudancainstrucao

TfrmMudancaInstrucaoCobrancaNNF::TfrmMudancaInstrucaoCobrancaNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TInstrucaoCobrancaHandle>())
{
    using namespace frmmudancainstrucao;
    using chequeterceirotelas::NovaData;
    setObjectName(QStringLiteral("frmMudancaInstrucaoCobrancaNNF"));
    setWindowTitle(U("Mudança de Instrução de Cobrança"));
    resize(760, 520);

    m_filtro = new TKxDataSet(this);
    m_filtro->FieldDefs() = {Campo("PK_INSTRUCAOCOBRANCA", ftString, 10), Campo("PK_INSTRUCAOORIGEM", ftString, 10),
                             Campo("DESCRICAO", ftString, 50)};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtrar Dados"));
    Label2->setText(U("Informe o período de emissão e as instruções de cobrança de origem e de destino."));
    auto* filtro = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* g = new QGridLayout;
    DtEmissaoI = NovaData(tsBegin, QStringLiteral("DtEmissaoI"));
    DtEmissaoF = NovaData(tsBegin, QStringLiteral("DtEmissaoF"));
    g->addWidget(new QLabel(U("Data de Emissão Inicial"), tsBegin), 0, 0);
    g->addWidget(DtEmissaoI, 0, 1);
    g->addWidget(new QLabel(U("Data de Emissão Final"), tsBegin), 1, 0);
    g->addWidget(DtEmissaoF, 1, 1);
    const auto instrucao = [this](const char* nome, const QString& rotulo) {
        auto* l = new TKxLocateCode(tsBegin);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(rotulo);
        l->LocateTable = QStringLiteral("fininstrucaocobranca");
        l->SetLocateKeyField(QStringLiteral("PK_INSTRUCAOCOBRANCA"));
        l->SetLocateSearchFields(QStringLiteral("descricao"));
        l->SetLocateDisplayField(QStringLiteral("descricao"));
        l->SetDataSource(m_dsFiltro);
        l->SetDataField(QString::fromLatin1(nome));
        return l;
    };
    PK_INSTRUCAOCOBRANCA = instrucao("PK_INSTRUCAOCOBRANCA", U("Instrução de Cobrança (Destino)"));
    PK_INSTRUCAOORIGEM = instrucao("PK_INSTRUCAOORIGEM", U("Instrução de Cobrança (Origem)"));
    g->addWidget(PK_INSTRUCAOCOBRANCA, 2, 0, 1, 2);
    g->addWidget(PK_INSTRUCAOORIGEM, 3, 0, 1, 2);
    filtro->addLayout(g);
    filtro->addStretch(1);

    tsDados = new QWidget;
    auto* dados = new QVBoxLayout(tsDados);
    dbgTitulos = new TKxDbGrid(tsDados);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    dbgTitulos->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), QStringLiteral("Documento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Cliente"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("MUNICIPIO"), U("Município"), 140),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_UF"), QStringLiteral("UF"), 40),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CEP"), QStringLiteral("CEP"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOMECOMPLETO"), QStringLiteral("Banco"), 160),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60)};
    dbgTitulos->ColumnsChanged();
    m_dsTitulos = new TKxDataSource(this);
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsDados);
    btDesmarcaTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsDados);
    btDesmarcaTodos->setEnabled(false);
    btMudarInstrucao = new QPushButton(U("Mudar Instrução de Cobrança"), tsDados);
    btMudarInstrucao->setObjectName(QStringLiteral("btMudarInstrucao"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcaTodos);
    botoes->addStretch(1);
    botoes->addWidget(btMudarInstrucao);
    dados->addWidget(dbgTitulos, 1);
    dados->addLayout(botoes);
    Pages->addTab(tsDados, QStringLiteral("Dados Filtrados"));

    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btMarcarTodosClick(); }); });
    connect(btDesmarcaTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btDesmarcaTodosClick(); }); });
    connect(btMudarInstrucao, &QPushButton::clicked, this,
            [this] { Protegido([this] { btMudarInstrucaoClick(); }); });
}

TfrmMudancaInstrucaoCobrancaNNF::~TfrmMudancaInstrucaoCobrancaNNF()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

void TfrmMudancaInstrucaoCobrancaNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    DtEmissaoI->setDate(hoje);
    DtEmissaoF->setDate(hoje);
}

void TfrmMudancaInstrucaoCobrancaNNF::SetInstrucoes(int origem, int destino)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("PK_INSTRUCAOORIGEM"))->SetAsString(origem > 0 ? QString::number(origem) : QString());
    m_filtro->FieldByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"))
        ->SetAsString(destino > 0 ? QString::number(destino) : QString());
    m_filtro->Post();
}

int TfrmMudancaInstrucaoCobrancaNNF::Instrucao(const char* campo) const
{
    TKxField* f = m_filtro->FieldByName(QString::fromLatin1(campo));
    bool ok = false;
    const int chave = f->IsNull() ? 0 : f->AsString().trimmed().toInt(&ok);
    return ok ? chave : 0;
}

bool TfrmMudancaInstrucaoCobrancaNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsDados)
        return true;
    // Both instructions are needed: the wizard does not go on without them.
    for (auto [campo, controle] : {std::pair{"PK_INSTRUCAOCOBRANCA", PK_INSTRUCAOCOBRANCA},
                                   std::pair{"PK_INSTRUCAOORIGEM", PK_INSTRUCAOORIGEM}}) {
        if (Instrucao(campo) <= 0) {
            Mensagem(QStringLiteral("Campo: [") + controle->Caption() + QStringLiteral("] Obrigatório"));
            controle->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmMudancaInstrucaoCobrancaNNF::PaginaExibida(QWidget* sheet)
{
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsDados && PaginaAnterior() == tsBegin)
            tsDadosShow();
    });
}

void TfrmMudancaInstrucaoCobrancaNNF::tsDadosShow()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    const int destino = Instrucao("PK_INSTRUCAOCOBRANCA");
    m_handle->CarregaTitulos(true, 1, Instrucao("PK_INSTRUCAOORIGEM"), destino,
                             RunTimeSession()->GetERPInfo()->IdEmpresa, DtEmissaoI->date(), DtEmissaoF->date());
    m_handle->CarregaCobertura(destino);
    m_dsTitulos->SetDataSet(m_handle->Titulos());
    dbgTitulos->SetDataSource(m_dsTitulos);
}

void TfrmMudancaInstrucaoCobrancaNNF::btMarcarTodosClick()
{
    dbgTitulos->SelectAllRows(true);
    if (m_handle->Titulos()->Active())
        m_handle->Titulos()->First();
    btMarcarTodos->setEnabled(false);
    btDesmarcaTodos->setEnabled(true);
}

void TfrmMudancaInstrucaoCobrancaNNF::btDesmarcaTodosClick()
{
    dbgTitulos->SelectAllRows(false);
    if (m_handle->Titulos()->Active())
        m_handle->Titulos()->First();
    btMarcarTodos->setEnabled(true);
    btDesmarcaTodos->setEnabled(false);
}

void TfrmMudancaInstrucaoCobrancaNNF::btMudarInstrucaoClick()
{
    using chequeterceirotelas::U;
    TKxDataSet* titulos = m_handle->Titulos();
    const QList<qint64> marcados = chequeterceirotelas::Marcados(dbgTitulos, titulos, QStringLiteral("PK_CREC"));
    if (marcados.isEmpty())
        throw EKxError(U("-Selecione ao menos 1 Título para realizar esta Operação."));
    const QStringList redirecionados =
        m_handle->MudaInstrucaoTitulos(marcados, Instrucao("PK_INSTRUCAOCOBRANCA"));
    for (int i = 0; i < redirecionados.size(); ++i)
        Mensagem(U("ATENÇÃO, 1 Titulos foram aletrados para o Banco Correspondente..."));
    Mensagem(U("Instrução de cobrança alterada!"));
    // The changed titles leave the list; nothing of it is written.
    dbgTitulos->SelectAllRows(false);
    titulos->DisableControls();
    for (qint64 chave : marcados)
        if (titulos->Locate(QStringLiteral("PK_CREC"), chave))
            titulos->Delete();
    titulos->MergeChangeLog();
    titulos->EnableControls();
    titulos->First();
    if (!btMarcarTodos->isEnabled()) {
        btMarcarTodos->setEnabled(true);
        btDesmarcaTodos->setEnabled(false);
    }
}
