#include "manconsultaestoque.h"

#include "consultaestoque.h"
#include "estoquedao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "lookupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QDateEdit* EditData(QWidget* pai, const QDate& data)
{
    auto* edit = new QDateEdit(data, pai);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QList<int> Empresas(const QStringList& chaves)
{
    QList<int> empresas;
    for (const QString& chave : chaves) {
        bool ok = false;
        const int valor = chave.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Código de empresa inválido na seleção: \"%1\".").arg(chave.trimmed()));
        empresas << valor;
    }
    return empresas;
}

struct TCampo {
    const char* nome;
    TFieldType tipo;
    int tamanho;
    const char* titulo;
};

std::unique_ptr<TKxDataSet> CriaResultado(QObject* dono, std::initializer_list<TCampo> campos)
{
    auto dados = std::make_unique<TKxDataSet>(dono);
    for (const TCampo& c : campos)
        dados->FieldDefs().push_back({QString::fromLatin1(c.nome), c.tipo, c.tamanho, 0, false, QString()});
    dados->CreateDataSet();
    for (const TCampo& c : campos)
        dados->FieldByName(QString::fromLatin1(c.nome))->DisplayLabel = QString::fromUtf8(c.titulo);
    return dados;
}

// The search form takes the statement and its values, bound, at each click.
void PreparaPesquisaConsulta(TLookUpForm* pesquisa, const TSqlComando& comando)
{
    pesquisa->SetSQL({comando.Sql});
    TKxSearchParams& parametros = pesquisa->Parameters();
    for (auto it = comando.Params.cbegin(); it != comando.Params.cend(); ++it) {
        TKxSearchParam& p = parametros.ParamByName(it.key());
        p.DataType = it.value().typeId() == QMetaType::Int ? ftInteger : ftString;
        p.Value = it.value();
    }
}

// A code edit, its search button and the description beside them.
QHBoxLayout* LinhaPesquisaConsulta(QWidget* pai, QLineEdit* edit, TLookUpForm*& pesquisa, QLabel*& descricao)
{
    auto* linha = new QHBoxLayout;
    pesquisa = new TLookUpForm(pai);
    pesquisa->ReturnFromField = QStringLiteral("CODIGO");
    pesquisa->SetReturnToEdit(edit);
    descricao = new QLabel(pai);
    linha->addWidget(edit);
    linha->addWidget(pesquisa);
    linha->addWidget(descricao, 1);
    return linha;
}

void ProtegidoConsulta(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

// The place typed: 0 when blank, -1 when it is no key.
int LocalDigitadoConsulta(const QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const int local = texto.toInt(&ok);
    return ok && local > 0 ? local : -1;
}

QDate InicioMes() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

QString Texto(const TKxDecimal& valor)
{
    return QString::number(valor.ToDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')).rightJustified(30);
}

} // namespace

// ---- Movimento de Estoque ----

TManConsultaMovEstoque::TManConsultaMovEstoque(QWidget* parent) : TFrmConsultaSimples(parent)
{
    setObjectName(QStringLiteral("ManConsultaMovEstoque"));
    SetCaption(QStringLiteral("Movimento de Estoque"));
    auto* form = new QFormLayout(gbParametros);
    breProduto = new QLineEdit(gbParametros);
    breLocalEstoque = new QLineEdit(gbParametros);
    DTPDataInicial = EditData(gbParametros, InicioMes());
    DTPDataFinal = EditData(gbParametros, InicioMes().addMonths(1).addDays(-1));
    cbMovimento = new QComboBox(gbParametros);
    cbMovimento->addItems({QStringLiteral("SAIDA"), QStringLiteral("ENTRADA"), QStringLiteral("TODAS")});
    cbMovimento->setCurrentIndex(2);
    ckbLote = new QCheckBox(QStringLiteral("Visualizar movimento por Número de Lotes"), gbParametros);
    ckbLote->setEnabled(false);
    form->addRow(QStringLiteral("Produto"), LinhaPesquisaConsulta(gbParametros, breProduto, LKFProduto, lblProduto));
    form->addRow(QStringLiteral("Local Estoque"),
                 LinhaPesquisaConsulta(gbParametros, breLocalEstoque, LKFlocalEstoque, lblLocalEstoque));
    form->addRow(QStringLiteral("Período Inicial"), DTPDataInicial);
    form->addRow(QStringLiteral("Período Final"), DTPDataFinal);
    form->addRow(QStringLiteral("Movimento"), cbMovimento);
    form->addRow(ckbLote);
    auto* totais = new QHBoxLayout;
    lblSaldoInicial = new QLabel(tsResult);
    lblSaldoFisico = new QLabel(tsResult);
    totais->addWidget(new QLabel(QStringLiteral("Saldo Inicial"), tsResult));
    totais->addWidget(lblSaldoInicial);
    totais->addWidget(new QLabel(QStringLiteral("Saldo Físico"), tsResult));
    totais->addWidget(lblSaldoFisico);
    static_cast<QVBoxLayout*>(tsResult->layout())->addLayout(totais);
    connect(breProduto, &QLineEdit::editingFinished, this, [this] {
        KxProtege([&] {
            breProdutoExit();
        });
    });
    connect(breLocalEstoque, &QLineEdit::editingFinished, this, [this] {
        if (!breLocalEstoque->text().trimmed().isEmpty())
            ProtegidoConsulta([this] { MostraLocalEstoque(); });
    });
    // The places of the first company chosen; the products at the typed place.
    LKFlocalEstoque->BeforeExecute = [this](TLookUpForm* pesquisa) {
        const QList<int> empresas = Empresas(EmpresasSelecionadas);
        PreparaPesquisaConsulta(pesquisa, TEstoqueDAO::SQLPesquisaLocalMov(empresas.value(0, -1)));
    };
    LKFlocalEstoque->AfterExecute = [this](TLookUpForm* pesquisa) {
        if (!pesquisa->Cancelado)
            MostraLocalEstoque();
    };
    LKFProduto->BeforeExecute = [this](TLookUpForm* pesquisa) {
        PreparaPesquisaConsulta(pesquisa, TEstoqueDAO::SQLPesquisaProdutoLocal(std::max(0, LocalDigitadoConsulta(breLocalEstoque)),
                                                                       Empresas(EmpresasSelecionadas), true));
    };
    LKFProduto->AfterExecute = [this](TLookUpForm* pesquisa) {
        if (!pesquisa->Cancelado)
            MostraProduto();
    };
}

TManConsultaMovEstoque::~TManConsultaMovEstoque() { dsMaster->SetDataSet(nullptr); }

void TManConsultaMovEstoque::FormCreate()
{
    TFrmConsultaSimples::FormCreate();
    m_resultado = CriaResultado(this, {{"Data", ftTimeStamp, 0, "Data"},
                                       {"QuantEntrada", ftFloat, 0, "Qtde Entrada"},
                                       {"QuantSaida", ftFloat, 0, "Qtde Saída"},
                                       {"SaldoFisico", ftFloat, 0, "Saldo Físico"},
                                       {"TipoLancamento", ftString, 1, "Lançamento"},
                                       {"VlrUnitProduto", ftFloat, 0, "VL. Produto"},
                                       {"FK_UnidadeFisica", ftString, 3, "Un. Física"},
                                       {"Documento", ftString, 20, "Documento"},
                                       {"Descricao", ftString, 60, "Descrição"},
                                       {"Nome", ftString, 50, "Cliente/Fornecedor"},
                                       {"OperFisica", ftString, 20, "Oper. Fisíca"},
                                       {"PK_MovEstoque", ftInteger, 0, "PK_MovEstoque"}});
    dsMaster->SetDataSet(m_resultado.get());
}

void TManConsultaMovEstoque::breProdutoExit()
{
    MostraProduto();
}

bool TManConsultaMovEstoque::MostraProduto()
{
    const QString produto = breProduto->text().trimmed();
    ckbLote->setEnabled(false);
    lblProduto->clear();
    if (produto.isEmpty())
        return true;
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT CONTROLELOTE, DESCRICAORED FROM FATPRODUTO "
                                                     "WHERE PK_PRODUTO = :P AND PRODATIVO = '1'"),
                                      {{QStringLiteral("P"), produto}});
    if (linhas.isEmpty()) {
        Mensagem(QStringLiteral("Produto nao cadastrado."));
        breProduto->setFocus();
        return false;
    }
    lblProduto->setText(kxsql::Text(linhas[0][1]).trimmed());
    ckbLote->setEnabled(kxsql::Text(linhas[0][0]) == QLatin1String("1"));
    if (!ckbLote->isEnabled())
        ckbLote->setChecked(false);
    return true;
}

bool TManConsultaMovEstoque::MostraLocalEstoque()
{
    lblLocalEstoque->clear();
    const int local = LocalDigitadoConsulta(breLocalEstoque);
    if (local == 0)
        return true;
    const QString descricao = local > 0 ? TEstoqueDAO::DescricaoLocalConsulta(local, Empresas(EmpresasSelecionadas))
                                        : QString();
    if (descricao.isEmpty()) {
        Mensagem(QStringLiteral("Local de Estoque nao cadastrado."));
        breLocalEstoque->setFocus();
        return false;
    }
    lblLocalEstoque->setText(descricao);
    return true;
}

void TManConsultaMovEstoque::btnResClick()
{
    const QString produto = breProduto->text().trimmed();
    if (produto.isEmpty()) {
        Mensagem(QStringLiteral("Informe um produto."));
        breProduto->setFocus();
        return;
    }
    if (!MostraLocalEstoque())
        return;
    const int local = LocalDigitadoConsulta(breLocalEstoque);
    TFrmConsultaSimples::btnResClick();
    const TResultadoMovEstoque r = TConsultaEstoque::MovimentoEstoque(
        produto, local, DTPDataInicial->date(), DTPDataFinal->date(), cbMovimento->currentText(),
        ckbLote->isEnabled() && ckbLote->isChecked(), Empresas(EmpresasSelecionadas));
    m_resultado->EmptyDataSet();
    for (const TLinhaMovEstoque& l : r.Linhas) {
        m_resultado->Append();
        m_resultado->FieldByName(QStringLiteral("Data"))->SetAsDateTime(l.Data);
        m_resultado->FieldByName(QStringLiteral("QuantEntrada"))->SetAsFloat(l.QuantEntrada.ToDouble());
        m_resultado->FieldByName(QStringLiteral("QuantSaida"))->SetAsFloat(l.QuantSaida.ToDouble());
        m_resultado->FieldByName(QStringLiteral("SaldoFisico"))->SetAsFloat(l.SaldoFisico.ToDouble());
        m_resultado->FieldByName(QStringLiteral("TipoLancamento"))->SetAsString(l.TipoLancamento);
        m_resultado->FieldByName(QStringLiteral("VlrUnitProduto"))->SetAsFloat(l.VlrUnitProduto.ToDouble());
        m_resultado->FieldByName(QStringLiteral("FK_UnidadeFisica"))->SetAsString(l.FK_UnidadeFisica.left(3));
        m_resultado->FieldByName(QStringLiteral("Documento"))->SetAsString(l.Documento.left(20));
        m_resultado->FieldByName(QStringLiteral("Descricao"))->SetAsString(l.Descricao.left(60));
        m_resultado->FieldByName(QStringLiteral("Nome"))->SetAsString(l.Nome.left(50));
        m_resultado->FieldByName(QStringLiteral("OperFisica"))->SetAsString(l.OperFisica.left(20));
        m_resultado->FieldByName(QStringLiteral("PK_MovEstoque"))->SetAsLargeInt(l.PK_MovEstoque);
        m_resultado->Post();
    }
    lblSaldoInicial->setText(Texto(r.SaldoInicial));
    lblSaldoFisico->setText(Texto(r.SaldoFinal));
}

// ---- Saldo Estoque ----

TManConsultaSaldoEstoque::TManConsultaSaldoEstoque(QWidget* parent) : TFrmConsultaSimples(parent)
{
    setObjectName(QStringLiteral("ManConsultaSaldoEstoque"));
    SetCaption(QStringLiteral("Saldo Estoque"));
    auto* form = new QFormLayout(gbParametros);
    breProduto = new QLineEdit(gbParametros);
    breLocalEstoque = new QLineEdit(gbParametros);
    DTPData = EditData(gbParametros, QDate::currentDate());
    form->addRow(QStringLiteral("Produto"), LinhaPesquisaConsulta(gbParametros, breProduto, LKFProduto, lblProduto));
    form->addRow(QStringLiteral("Local Estoque"),
                 LinhaPesquisaConsulta(gbParametros, breLocalEstoque, LKFlocalEstoque, lblLocalEstoque));
    form->addRow(QStringLiteral("Data"), DTPData);
    connect(breProduto, &QLineEdit::editingFinished, this, [this] { ProtegidoConsulta([this] { MostraProduto(); }); });
    connect(breLocalEstoque, &QLineEdit::editingFinished, this, [this] {
        if (!breLocalEstoque->text().trimmed().isEmpty())
            ProtegidoConsulta([this] { MostraLocalEstoque(); });
    });
    LKFlocalEstoque->BeforeExecute = [this](TLookUpForm* pesquisa) {
        PreparaPesquisaConsulta(pesquisa, TEstoqueDAO::SQLPesquisaLocalSaldo(Empresas(EmpresasSelecionadas)));
    };
    LKFlocalEstoque->AfterExecute = [this](TLookUpForm* pesquisa) {
        if (!pesquisa->Cancelado)
            MostraLocalEstoque();
    };
    LKFProduto->BeforeExecute = [this](TLookUpForm* pesquisa) {
        PreparaPesquisaConsulta(pesquisa, TEstoqueDAO::SQLPesquisaProdutoSaldo(std::max(0, LocalDigitadoConsulta(breLocalEstoque)),
                                                                       Empresas(EmpresasSelecionadas)));
    };
    LKFProduto->AfterExecute = [this](TLookUpForm* pesquisa) {
        if (!pesquisa->Cancelado)
            MostraProduto();
    };
}

bool TManConsultaSaldoEstoque::MostraLocalEstoque()
{
    lblLocalEstoque->clear();
    const int local = LocalDigitadoConsulta(breLocalEstoque);
    if (local == 0)
        return true;
    const QString descricao = local > 0 ? TEstoqueDAO::DescricaoLocalConsulta(local, Empresas(EmpresasSelecionadas))
                                        : QString();
    if (descricao.isEmpty()) {
        Mensagem(QStringLiteral("Local de Estoque não cadastrado."));
        breLocalEstoque->setFocus();
        return false;
    }
    lblLocalEstoque->setText(descricao);
    return true;
}

bool TManConsultaSaldoEstoque::MostraProduto()
{
    lblProduto->clear();
    const QString produto = breProduto->text().trimmed();
    if (produto.isEmpty())
        return true;
    const std::optional<QString> descricao = TEstoqueDAO::DescricaoProdutoLocal(
        produto, std::max(0, LocalDigitadoConsulta(breLocalEstoque)), Empresas(EmpresasSelecionadas));
    if (!descricao) {
        Mensagem(QStringLiteral("Produto não cadastrado para esta empresa."));
        breProduto->setFocus();
        return false;
    }
    lblProduto->setText(*descricao);
    return true;
}

TManConsultaSaldoEstoque::~TManConsultaSaldoEstoque() { dsMaster->SetDataSet(nullptr); }

void TManConsultaSaldoEstoque::FormCreate()
{
    TFrmConsultaSimples::FormCreate();
    m_resultado = CriaResultado(this, {{"Fk_Produto", ftString, 30, "Produto"},
                                       {"Produto", ftString, 60, "Descrição"},
                                       {"FK_UNIDADEESTOQUE", ftString, 20, "Unidade Fisica"},
                                       {"Descricao", ftString, 60, "Local"},
                                       {"ENDERECOFISICO", ftString, 40, "End. Físico"},
                                       {"SaldoFisicoProduto", ftFloat, 0, "Saldo Físico"},
                                       {"SaldoReservaProduto", ftFloat, 0, "Saldo Reserva"},
                                       {"SaldoDisponivelProduto", ftFloat, 0, "Saldo Disponível"},
                                       {"SaldoReservaPedido", ftFloat, 0, "Qtde Encomendada"},
                                       {"NomeEmpresa", ftString, 40, "Empresa"},
                                       {"FK_Empresas", ftInteger, 0, "FK_Empresas"},
                                       {"FK_LocalEstoque", ftInteger, 0, "FK_LocalEstoque"}});
    dsMaster->SetDataSet(m_resultado.get());
}

void TManConsultaSaldoEstoque::btnResClick()
{
    const QString produto = breProduto->text().trimmed();
    const QString textoLocal = breLocalEstoque->text().trimmed();
    if (produto.isEmpty() && textoLocal.isEmpty()) {
        Mensagem(QStringLiteral("Informe um produto ou um local de estoque."));
        breLocalEstoque->setFocus();
        return;
    }
    if (!MostraLocalEstoque())
        return;
    const int local = LocalDigitadoConsulta(breLocalEstoque);
    TFrmConsultaSimples::btnResClick();
    m_resultado->EmptyDataSet();
    for (const TLinhaSaldoEstoque& l :
         TConsultaEstoque::SaldoEstoque(produto, local, DTPData->date(), Empresas(EmpresasSelecionadas))) {
        m_resultado->Append();
        m_resultado->FieldByName(QStringLiteral("Fk_Produto"))->SetAsString(l.Fk_Produto);
        m_resultado->FieldByName(QStringLiteral("Produto"))->SetAsString(l.Produto.left(60));
        m_resultado->FieldByName(QStringLiteral("FK_UNIDADEESTOQUE"))->SetAsString(l.FK_UNIDADEESTOQUE);
        m_resultado->FieldByName(QStringLiteral("Descricao"))->SetAsString(l.Descricao.left(60));
        m_resultado->FieldByName(QStringLiteral("ENDERECOFISICO"))->SetAsString(l.ENDERECOFISICO.left(40));
        m_resultado->FieldByName(QStringLiteral("SaldoFisicoProduto"))->SetAsFloat(l.SaldoFisicoProduto.ToDouble());
        m_resultado->FieldByName(QStringLiteral("SaldoReservaProduto"))->SetAsFloat(l.SaldoReservaProduto.ToDouble());
        m_resultado->FieldByName(QStringLiteral("SaldoDisponivelProduto"))
            ->SetAsFloat(l.SaldoDisponivelProduto.ToDouble());
        m_resultado->FieldByName(QStringLiteral("SaldoReservaPedido"))->SetAsFloat(l.SaldoReservaPedido.ToDouble());
        m_resultado->FieldByName(QStringLiteral("NomeEmpresa"))->SetAsString(l.NomeEmpresa.left(40));
        m_resultado->FieldByName(QStringLiteral("FK_Empresas"))->SetAsInteger(l.FK_Empresas);
        m_resultado->FieldByName(QStringLiteral("FK_LocalEstoque"))->SetAsInteger(l.FK_LocalEstoque);
        m_resultado->Post();
    }
}

// ---- Consumo Médio ----

TManConsultaConsumoMedio::TManConsultaConsumoMedio(QWidget* parent) : TFrmConsultaSimples(parent)
{
    setObjectName(QStringLiteral("ManConsultaConsumoMedio"));
    SetCaption(QStringLiteral("Consumo Médio"));
    auto* form = new QFormLayout(gbParametros);
    DTPDataInicial = EditData(gbParametros, InicioMes());
    DTPDataFinal = EditData(gbParametros, InicioMes().addMonths(1).addDays(-1));
    breProduto = new QLineEdit(gbParametros);
    form->addRow(QStringLiteral("Período Inicial"), DTPDataInicial);
    form->addRow(QStringLiteral("Período Final"), DTPDataFinal);
    form->addRow(QStringLiteral("Produto"), LinhaPesquisaConsulta(gbParametros, breProduto, LKFProduto, lblProduto));
    connect(breProduto, &QLineEdit::editingFinished, this, [this] {
        if (!breProduto->text().trimmed().isEmpty())
            ProtegidoConsulta([this] { MostraProduto(); });
    });
    LKFProduto->BeforeExecute = [this](TLookUpForm* pesquisa) {
        PreparaPesquisaConsulta(pesquisa, TEstoqueDAO::SQLPesquisaProdutoLocal(0, Empresas(EmpresasSelecionadas), false));
    };
    LKFProduto->AfterExecute = [this](TLookUpForm* pesquisa) {
        if (!pesquisa->Cancelado && !breProduto->text().trimmed().isEmpty())
            MostraProduto();
    };
    btbLiberar = new QPushButton(QStringLiteral("&Altera Estoque Mínimo"), tsResult);
    tsResult->layout()->addWidget(btbLiberar);
    connect(btbLiberar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btbLiberarClick();
        });
    });
}

TManConsultaConsumoMedio::~TManConsultaConsumoMedio() { dsMaster->SetDataSet(nullptr); }

void TManConsultaConsumoMedio::FormCreate()
{
    TFrmConsultaSimples::FormCreate();
    m_resultado = CriaResultado(this, {{"Seleciona", ftBoolean, 0, "Seleciona"},
                                       {"FK_Produto", ftString, 30, "Código Produto"},
                                       {"Descricao", ftString, 35, "Descrição"},
                                       {"QtdeConsumida", ftFloat, 0, "Qtde Consumida"},
                                       {"QtdeDias", ftInteger, 0, "Qtde Dias"},
                                       {"ConsumoMedio", ftFloat, 0, "Média"},
                                       {"EstoqueMin", ftFloat, 0, "Estoque Mínimo"}});
    dsMaster->SetDataSet(m_resultado.get());
}

bool TManConsultaConsumoMedio::MostraProduto()
{
    lblProduto->clear();
    const QString produto = breProduto->text().trimmed();
    if (produto.isEmpty())
        return true;
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                      {{QStringLiteral("P"), produto}});
    if (linhas.isEmpty()) {
        Mensagem(QStringLiteral("Produto não cadastrado."));
        breProduto->setFocus();
        return false;
    }
    lblProduto->setText(kxsql::Text(linhas[0][0]).trimmed());
    return true;
}

void TManConsultaConsumoMedio::MostraLinhas()
{
    m_resultado->EmptyDataSet();
    for (const TLinhaConsumoMedio& l : Linhas) {
        m_resultado->Append();
        m_resultado->FieldByName(QStringLiteral("Seleciona"))->SetAsBoolean(l.Seleciona);
        m_resultado->FieldByName(QStringLiteral("FK_Produto"))->SetAsString(l.FK_Produto);
        m_resultado->FieldByName(QStringLiteral("Descricao"))->SetAsString(l.Descricao.left(35));
        m_resultado->FieldByName(QStringLiteral("QtdeConsumida"))->SetAsFloat(l.QtdeConsumida.ToDouble());
        m_resultado->FieldByName(QStringLiteral("QtdeDias"))->SetAsInteger(l.QtdeDias);
        m_resultado->FieldByName(QStringLiteral("ConsumoMedio"))->SetAsFloat(l.ConsumoMedio.ToDouble());
        m_resultado->FieldByName(QStringLiteral("EstoqueMin"))->SetAsFloat(l.EstoqueMin.ToDouble());
        m_resultado->Post();
    }
}

void TManConsultaConsumoMedio::btnResClick()
{
    TFrmConsultaSimples::btnResClick();
    Linhas = TConsumoMedio::Calcula(DTPDataInicial->date(), DTPDataFinal->date(), breProduto->text(),
                                    Empresas(EmpresasSelecionadas), 2);
    MostraLinhas();
}

void TManConsultaConsumoMedio::btbLiberarClick()
{
    // The marks the user set in the grid.
    m_resultado->First();
    for (int i = 0; i < Linhas.size() && !m_resultado->Eof(); ++i, m_resultado->Next())
        Linhas[i].Seleciona = m_resultado->FieldByName(QStringLiteral("Seleciona"))->AsBoolean();
    TConsumoMedio::AlteraEstoqueMinimo(Linhas);
    MostraLinhas();
}
