#include "frmprocessosinventariosimplesnnf.h"

#include "contagemestoque.h"
#include "contagemestoquesimpleshandle.h"
#include "inventariodao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmprocessosinventariosimplesnnf {

int Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QString Texto(const std::exception_ptr& erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxError& e) {
        QString texto = e.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        return texto;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

}  // namespace frmprocessosinventariosimplesnnf

TFrmProcessosInventarioSimplesNNF::TFrmProcessosInventarioSimplesNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_inventario(new TContagemEstoque(this))
{
    setObjectName(QStringLiteral("FrmProcessosInventarioSimplesNNF"));
    setWindowTitle(QStringLiteral("Processos Invetário Simples"));
    resize(760, 560);
    m_inventario->SetModo(TContagemEstoque::ModoInventario);
    m_inventarios = new TKxDataSet(this);
    m_inventarios->SetConnection(GetDefaultConnection());
    m_itens = new TKxDataSet(this);
    m_itens->SetConnection(GetDefaultConnection());
    m_dsInventarios = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Processos Invetário Simples"));
    Label2->setText(QStringLiteral("Escolha o processo a aplicar aos inventários simples da empresa."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    rgProcessos = new QGroupBox(QStringLiteral("Processos"), tsBegin);
    rgProcessos->setObjectName(QStringLiteral("rgProcessos"));
    auto* opcoes = new QVBoxLayout(rgProcessos);
    m_processos = new QButtonGroup(this);
    rbLiberar = new QRadioButton(QStringLiteral("Liberar Inventários"), rgProcessos);
    rbLiberar->setObjectName(QStringLiteral("rbLiberar"));
    rbEstornar = new QRadioButton(QStringLiteral("Estornar Liberação de Inventários"), rgProcessos);
    rbEstornar->setObjectName(QStringLiteral("rbEstornar"));
    rbProcessar = new QRadioButton(QStringLiteral("Processar Inventários"), rgProcessos);
    rbProcessar->setObjectName(QStringLiteral("rbProcessar"));
    m_processos->addButton(rbLiberar, pLiberar);
    m_processos->addButton(rbEstornar, pEstornar);
    m_processos->addButton(rbProcessar, pProcessar);
    for (QRadioButton* b : {rbLiberar, rbEstornar, rbProcessar})
        opcoes->addWidget(b);
    rbLiberar->setChecked(true);
    inicio->addWidget(rgProcessos);
    inicio->addStretch(1);

    tsInventarios = new QWidget;
    tsInventarios->setObjectName(QStringLiteral("tsInventarios"));
    auto* inventarios = new QVBoxLayout(tsInventarios);
    grdInventarios = new TKxDbGrid(tsInventarios);
    grdInventarios->setObjectName(QStringLiteral("grdInventarios"));
    grdInventarios->SetDataSource(m_dsInventarios);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdInventarios->Columns() = {seleciona, coluna(QStringLiteral("ID"), QStringLiteral("ID"), 60),
                                 coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360),
                                 coluna(QStringLiteral("Data Geração"), QStringLiteral("Data Geração"), 100)};
    grdInventarios->ColumnsChanged();
    grdInventarios->SetCheckField(true);
    grdInventarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inventarios->addWidget(grdInventarios, 1);
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsInventarios);
    btnMarcarTodos->setObjectName(QStringLiteral("btnMarcarTodos"));
    inventarios->addWidget(btnMarcarTodos, 0, Qt::AlignLeft);
    grdItens = new TKxDbGrid(tsInventarios);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->SetDataSource(m_dsItens);
    grdItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 120),
                           coluna(QStringLiteral("RESPONSAVEL1"), QStringLiteral("Responsavel"), 140),
                           coluna(QStringLiteral("DATACONTAGEM1"), QStringLiteral("Data"), 90),
                           coluna(QStringLiteral("CONTAGEM1"), QStringLiteral("Contagem"), 80),
                           coluna(QStringLiteral("CONTAGEM2"), QStringLiteral("Saldo no Lancto"), 100),
                           coluna(QStringLiteral("CONTAGEM3"), QStringLiteral("Saldo"), 80)};
    grdItens->ColumnsChanged();
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inventarios->addWidget(grdItens, 1);
    Pages->addTab(tsInventarios, QStringLiteral("Inventarios"));

    tsProcessando = new QWidget;
    tsProcessando->setObjectName(QStringLiteral("tsProcessando"));
    auto* processando = new QVBoxLayout(tsProcessando);
    mmProcessando = new QPlainTextEdit(tsProcessando);
    mmProcessando->setObjectName(QStringLiteral("mmProcessando"));
    mmProcessando->setReadOnly(true);
    processando->addWidget(mmProcessando);
    Pages->addTab(tsProcessando, QStringLiteral("Processando"));

    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(); });
    m_inventarios->AfterScroll = [this](TKxClientDataSet*) {
        KxProtege([&] {
            CarregaItens();
        });
    };
}

TFrmProcessosInventarioSimplesNNF::~TFrmProcessosInventarioSimplesNNF()
{
    m_inventarios->AfterScroll = nullptr;
    m_dsInventarios->SetDataSet(nullptr);
    m_dsItens->SetDataSet(nullptr);
}

int TFrmProcessosInventarioSimplesNNF::Processo() const
{
    const int id = m_processos->checkedId();
    return id < 0 ? pLiberar : id;
}

void TFrmProcessosInventarioSimplesNNF::CarregaInventarios()
{
    const int status = Processo() == pLiberar ? 1 : 2;
    m_dsInventarios->SetDataSet(nullptr);
    m_inventarios->Close();
    m_inventarios->SetCommandText(
        TInventarioDao::GetSqlContagens(frmprocessosinventariosimplesnnf::Empresa(), status));
    m_inventarios->Open();
    m_dsInventarios->SetDataSet(m_inventarios);
    grdInventarios->Rebind();
    grdInventarios->SelectAllRows(false);
    CarregaItens();
}

void TFrmProcessosInventarioSimplesNNF::CarregaItens()
{
    const int chave = m_inventarios->Active() && !m_inventarios->IsEmpty()
                          ? m_inventarios->FieldByName(QStringLiteral("ID"))->AsInteger()
                          : 0;
    m_dsItens->SetDataSet(nullptr);
    m_itens->Close();
    m_itens->SetCommandText(TInventarioDao::GetSqlItensContagem(chave));
    m_itens->Open();
    m_dsItens->SetDataSet(m_itens);
    grdItens->Rebind();
}

void TFrmProcessosInventarioSimplesNNF::MarcarTodos()
{
    if (!m_inventarios->Active() || m_inventarios->IsEmpty())
        return;
    // All ticked: the click takes the ticks off; otherwise it ticks every row.
    const bool marcar = grdInventarios->SelectedCount() < m_inventarios->RecordCount();
    grdInventarios->SelectAllRows(marcar);
}

QList<int> TFrmProcessosInventarioSimplesNNF::Selecionados() const
{
    QList<int> chaves;
    if (!m_inventarios->Active() || m_inventarios->IsEmpty())
        return chaves;
    const int campo = m_inventarios->FieldByName(QStringLiteral("ID"))->Index();
    const QVector<TKxBookmark> marcas = grdInventarios->SelectedBookmarks();
    for (int linha = 0; linha < m_inventarios->RecordCount(); ++linha)
        if (marcas.contains(m_inventarios->BookmarkAt(linha)))
            chaves << m_inventarios->ValueAt(linha, campo).toInt();
    return chaves;
}

bool TFrmProcessosInventarioSimplesNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsProcessando)
        return true;
    if (!Selecionados().isEmpty())
        return true;
    Mensagem(QStringLiteral("Selecione ao menos um inventário."));
    return false;
}

void TFrmProcessosInventarioSimplesNNF::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tsInventarios && PaginaAnterior() == tsBegin)
            CarregaInventarios();
        else if (sheet == tsProcessando && PaginaAnterior() == tsInventarios) {
            Processa();
            // What was done cannot be walked back: the list is read again on a new run.
            DesabilitaBotoes({bwVoltar});
        }
    });
}

void TFrmProcessosInventarioSimplesNNF::Processa()
{
    const QList<int> chaves = Selecionados();
    mmProcessando->clear();
    const int processo = Processo();
    if (processo == pProcessar
        && Pergunta(QStringLiteral("Deseja acertar o estoque dos itens com divergências?\rAtenção, esse procedimento "
                                   "é irreverssível!!!"))
               != IDYES)
        return;
    for (int chave : chaves) {
        QStringList linhas;
        // Each inventory in a transaction of its own: a failure is written
        // down and the next one goes on.
        try {
            if (processo == pProcessar) {
                if (!m_inventario->LoadByPk(chave) || m_inventario->IsEmpty())
                    throw EKxError(QStringLiteral("-Inventário %1 não localizado.").arg(chave));
                TContagemEstoqueSimplesHandle::ProcessarInventario(m_inventario, &linhas);
            } else {
                const QString linha = TContagemEstoqueSimplesHandle::Liberar(chave, processo == pEstornar);
                if (!linha.isEmpty())
                    linhas << linha;
            }
        } catch (...) {
            linhas << QStringLiteral("Contagem: ") + QString::number(chave) + QStringLiteral(". ")
                          + frmprocessosinventariosimplesnnf::Texto(std::current_exception());
        }
        for (const QString& linha : linhas)
            mmProcessando->appendPlainText(linha);
    }
}
