#include "frminventariosimples.h"

#include "fracontagemitem.h"

#include "contagemestoque.h"
#include "contagemestoqueitem.h"
#include "contagemestoquesimpleshandle.h"

#include "empresa.h"
#include "erpinfo.h"
#include "estoque.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frminventariosimples {

template <class F>
void Executa(F&& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        if (!texto.isEmpty())
            Mensagem(texto);
    }
}

int Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

}  // namespace frminventariosimples

TFrmInventarioSimples::TFrmInventarioSimples(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_inventario(new TContagemEstoque(this))
{
    setObjectName(QStringLiteral("FrmInventarioSimples"));
    setWindowTitle(QStringLiteral("Inventário Simples"));
    m_inventario->SetModo(TContagemEstoque::ModoInventario);
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    auto* topo = new QHBoxLayout;
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grade = new QGridLayout(pnlCabecalho);
    grade->setContentsMargins(8, 24, 8, 4);
    grade->setVerticalSpacing(24);
    PK_ContagemEstoque = new TKxDBEdit(pnlCabecalho);
    PK_ContagemEstoque->setObjectName(QStringLiteral("PK_ContagemEstoque"));
    PK_ContagemEstoque->SetCaption(QStringLiteral("Código"));
    PK_ContagemEstoque->SetDataSource(DS);
    PK_ContagemEstoque->SetDataField(QStringLiteral("PK_CONTAGEMESTOQUE"));
    PK_ContagemEstoque->setReadOnly(true);
    DataGeracao = new TKxDBEdit(pnlCabecalho);
    DataGeracao->setObjectName(QStringLiteral("DataGeracao"));
    DataGeracao->SetCaption(QStringLiteral("Data Geração"));
    DataGeracao->SetDataSource(DS);
    DataGeracao->SetDataField(QStringLiteral("DATAGERACAO"));
    DataGeracao->setReadOnly(true);
    Fk_LocalEstq = new TKxLocateCode(pnlCabecalho);
    Fk_LocalEstq->setObjectName(QStringLiteral("Fk_LocalEstq"));
    Fk_LocalEstq->SetCaption(QStringLiteral("Local de Estoque"));
    Fk_LocalEstq->LocateTable = QStringLiteral("FATLOCALESTOQUE");
    Fk_LocalEstq->SetLocateKeyField(QStringLiteral("PK_LOCALESTOQUE"));
    Fk_LocalEstq->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    Fk_LocalEstq->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    Fk_LocalEstq->SetLocateWhere(QStringLiteral("Fk_Empresas = %1").arg(frminventariosimples::Empresa()));
    Fk_LocalEstq->SetDataSource(DS);
    Fk_LocalEstq->SetDataField(QStringLiteral("FK_LOCALESTQ"));
    Status = new TLabelDBComboBox(pnlCabecalho);
    Status->setObjectName(QStringLiteral("Status"));
    Status->SetCaption(QStringLiteral("Status"));
    Status->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    Status->SetItems({QStringLiteral("Contagem Aberta"), QStringLiteral("Aguardando Processamento"),
                      QStringLiteral("Processada")});
    Status->SetDataSource(DS);
    Status->SetDataField(QStringLiteral("STATUS"));
    Status->setEnabled(false);
    grade->addWidget(PK_ContagemEstoque, 0, 0);
    grade->addWidget(DataGeracao, 0, 1);
    grade->addWidget(Status, 0, 2);
    grade->addWidget(Fk_LocalEstq, 1, 0, 1, 3);

    grpOperacoes = new QGroupBox(QStringLiteral("Operações"), KxPagDados);
    grpOperacoes->setObjectName(QStringLiteral("grpOperacoes"));
    auto* operacoes = new QVBoxLayout(grpOperacoes);
    const auto botao = [](QWidget* pai, const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, pai);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    btnImportar = botao(grpOperacoes, "btnImportar", QStringLiteral("Importar"));
    btnLiberar = botao(grpOperacoes, "btnLiberar", QStringLiteral("Liberar"));
    btnProcessar = botao(grpOperacoes, "btnProcessar", QStringLiteral("Processar Inventário"));
    btnEstornar = botao(grpOperacoes, "btnEstornar", QStringLiteral("Estornar Liberação"));
    for (QPushButton* b : {btnImportar, btnLiberar, btnProcessar, btnEstornar})
        operacoes->addWidget(b);
    topo->addWidget(pnlCabecalho, 1);
    topo->addWidget(grpOperacoes);
    btnConsultaSaldos = botao(KxPagDados, "btnConsultaSaldos", QStringLiteral("Consulta Saldos"));
    pagina->addLayout(topo);
    pagina->addWidget(btnConsultaSaldos, 0, Qt::AlignLeft);

    connect(btnImportar, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar"), QString(),
                                                             QStringLiteral("Planilhas (*.xlsx *.csv)"));
        if (!arquivo.isEmpty())
            Importa(arquivo);
    });
    connect(btnLiberar, &QPushButton::clicked, this, [this] { Liberar(false); });
    connect(btnEstornar, &QPushButton::clicked, this, [this] { Liberar(true); });
    connect(btnProcessar, &QPushButton::clicked, this, [this] { Processar(); });
    connect(btnConsultaSaldos, &QPushButton::clicked, this, [this] { ConsultaSaldos(); });
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
    DS->OnStateChange = [this](TKxDataSource*) { DSDataChange(); };
}

TFrmInventarioSimples::~TFrmInventarioSimples()
{
    DS->OnDataChange = nullptr;
    DS->OnStateChange = nullptr;
}

void TFrmInventarioSimples::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_inventario);
    fraItens = new TfraContagemItem(KxPagDados);
    fraItens->setObjectName(QStringLiteral("fraItens"));
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    fraItens->kxdbgItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 120),
                                       coluna(QStringLiteral("DATACONTAGEM1"), QStringLiteral("Data Contagem"), 90),
                                       coluna(QStringLiteral("CONTAGEM1"), QStringLiteral("Contagem"), 80),
                                       coluna(QStringLiteral("CONTAGEM2"), QStringLiteral("Saldo No lancto."), 100),
                                       coluna(QStringLiteral("CONTAGEM3"), QStringLiteral("Consulta Saldo "), 100)};
    fraItens->kxdbgItens->ColumnsChanged();
    fraItens->SetBusiness(m_inventario->GetItens(), BusinessDataSet());
    KxPagDados->layout()->addWidget(fraItens);
    LookUpForm->SetSQL({TContagemEstoqueSimplesHandle::SqlPesquisa()});
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    DSDataChange();
}

int TFrmInventarioSimples::StatusAtual() const
{
    return m_inventario->Active() && !m_inventario->IsEmpty()
               ? m_inventario->GetFieldAsInteger(TContagemEstoque::Status)
               : 0;
}

int TFrmInventarioSimples::ChaveAtual() const
{
    if (!m_inventario->Active() || m_inventario->IsEmpty() || m_inventario->IsEditing())
        return 0;
    return m_inventario->GetFieldAsInteger(TContagemEstoque::PK_ContagemEstoque);
}

void TFrmInventarioSimples::DSDataChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlCabecalho->setEnabled(editando);
    const int status = StatusAtual();
    const bool salvo = ChaveAtual() > 0;
    btnProcessar->setEnabled(salvo && status == 2);
    btnLiberar->setEnabled(salvo && status == 1);
    btnEstornar->setEnabled(salvo && status == 2);
    btnConsultaSaldos->setEnabled(salvo && status != 3);
    btnImportar->setEnabled(!editando);
}

void TFrmInventarioSimples::Liberar(bool estorno)
{
    const int chave = ChaveAtual();
    frminventariosimples::Executa([&] {
        QString texto = TContagemEstoqueSimplesHandle::Liberar(chave, estorno);
        // The launcher's own release says nothing; another user's names the launcher.
        const int pos = texto.indexOf(QStringLiteral(". "));
        if (pos > 0 && !texto.endsWith(QLatin1Char('.')))
            Mensagem(texto.mid(pos + 2));
    });
    CarregaBusiness(chave);
    DSDataChange();
}

void TFrmInventarioSimples::Processar()
{
    const int chave = ChaveAtual();
    frminventariosimples::Executa([&] { TContagemEstoqueSimplesHandle::ProcessarInventario(m_inventario); });
    CarregaBusiness(chave);
    DSDataChange();
}

void TFrmInventarioSimples::ConsultaSaldos()
{
    frminventariosimples::Executa([&] { TContagemEstoqueSimplesHandle::MostraSaldos(m_inventario); });
}

void TFrmInventarioSimples::Importa(const QString& arquivo)
{
    frminventariosimples::Executa([&] { TContagemEstoqueSimplesHandle::ImportarPlanilha(arquivo); });
    LookUpForm->RefreshSearch();
}

void TFrmInventarioSimples::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if ((operation == kxNavEditar || operation == kxNavDeletar) && StatusAtual() > 1) {
        Mensagem(operation == kxNavEditar ? QStringLiteral("Status não permite alteração.")
                                          : QStringLiteral("Status não permite Exclusão."));
        trap = false;
        return;
    }
    if (operation == kxNavGravar && m_inventario->Active()) {
        // A new item keeps the place's balance when it was entered.
        TContagemEstoqueItem* itens = m_inventario->GetItens();
        const int local = m_inventario->GetFieldAsInteger(TContagemEstoque::Fk_LocalEstq);
        itens->PushBookmark();
        for (itens->First(); !itens->Eof(); itens->Next())
            if (itens->IsFieldNull(TContagemEstoqueItem::Contagem2)) {
                itens->Edit();
                itens->SetFieldDecimal(TContagemEstoqueItem::Contagem2,
                                       TEstoque::SaldoProduto(itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto),
                                                              local, QDate::currentDate()));
                itens->Post();
            }
        itens->PopBookmark();
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmInventarioSimples::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && m_inventario->IsEditing()) {
        const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
        m_inventario->SetFieldAsInteger(TContagemEstoque::Status, 1);
        m_inventario->SetFieldAsString(TContagemEstoque::DESCRICAO, TContagemEstoqueSimplesHandle::DescricaoNovo());
        m_inventario->SetFieldAsInteger(TContagemEstoque::Fk_Cooperador, usuario);
        m_inventario->SetFieldAsDateTime(TContagemEstoque::DataGeracao, QDateTime(QDate::currentDate(), QTime()));
    }
    DSDataChange();
}
