#include "frminfoproduto.h"

#include "colunacalculadadelegate.h"

#include "config.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frminfoproduto {

TKxDbGrid* Grade(QWidget* pai, const char* nome, TKxDataSource* ds, const QVector<TKxDbGridColumn>& colunas)
{
    auto* grade = new TKxDbGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->SetDataSource(ds);
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    return grade;
}

std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QString& produto)
{
    std::unique_ptr<TKxDataSet> consulta = TSqlComando{sql, {{QStringLiteral("PRODUTO"), produto}}}.CriaQuery();
    consulta->Open();
    return consulta;
}

TKxDecimal Decimal(const TKxField* campo)
{
    TKxDecimal valor;
    if (campo && !campo->IsNull())
        TKxDecimal::TryParse(campo->AsString(), &valor);
    return valor;
}

} // namespace frminfoproduto

TFrmInfoProduto::TFrmInfoProduto(QWidget* parent) : QDialog(parent)
{
    using namespace frminfoproduto;
    setObjectName(QStringLiteral("FrmInfoProduto"));
    setWindowTitle(QString::fromUtf8("Informações do Produto"));
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(new QLabel(QString::fromUtf8("Descrição"), this), 0, 0);
    descricao = new QLineEdit(this);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->setReadOnly(true);
    cabecalho->addWidget(descricao, 1, 0);
    cabecalho->addWidget(new QLabel(QString::fromUtf8("Código Alternativo"), this), 0, 1);
    codigoalternativo = new QLineEdit(this);
    codigoalternativo->setObjectName(QStringLiteral("codigoalternativo"));
    codigoalternativo->setReadOnly(true);
    cabecalho->addWidget(codigoalternativo, 1, 1);
    layout->addLayout(cabecalho);

    m_dsLocais = new TKxDataSource(this);
    m_dsPrecos = new TKxDataSource(this);
    m_dsLotes = new TKxDataSource(this);
    m_dsEquivalentes = new TKxDataSource(this);
    m_dsTerceiros = new TKxDataSource(this);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    auto* tsInformacoes = new QWidget;
    auto* informacoes = new QVBoxLayout(tsInformacoes);
    auto* grpLocais = new QGroupBox(QStringLiteral("Local de Estoque"), tsInformacoes);
    (new QVBoxLayout(grpLocais))
        ->addWidget(gdLocais = Grade(grpLocais, "KxDbGrid1", m_dsLocais,
                                     {coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Local de Estoque"), 200),
                                      coluna(QStringLiteral("ENDERECOFISICO"), QString::fromUtf8("Endereço"), 150),
                                      coluna(QStringLiteral("FISICO"), QString::fromUtf8("Saldo Físico"), 100),
                                      coluna(QStringLiteral("SALDO"), QString::fromUtf8("Saldo Disponível"), 100)}));
    informacoes->addWidget(grpLocais);
    auto* grpPrecos = new QGroupBox(QStringLiteral("Tabela de Preco"), tsInformacoes);
    (new QVBoxLayout(grpPrecos))
        ->addWidget(gdPrecos = Grade(grpPrecos, "KxDbGrid2", m_dsPrecos,
                                     {coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Tabela"), 200),
                                      coluna(QStringLiteral("PRECO"), QString::fromUtf8("Preço"), 90),
                                      coluna(QStringLiteral("PRECOCOMIMPOSTOS"), QStringLiteral("Preco c/ Imp."), 90),
                                      coluna(QStringLiteral("DESCONTOMAXIMO"), QStringLiteral("% Desconto"), 80),
                                      coluna(QStringLiteral("DESCONTOMAXIMO"), QStringLiteral("Vlr. Desconto"), 90)}));
    informacoes->addWidget(grpPrecos);
    pgc->addTab(tsInformacoes, QString::fromUtf8("Informações"));

    auto* tsLotes = new QWidget;
    tsLotes->setObjectName(QStringLiteral("tsLotes"));
    (new QVBoxLayout(tsLotes))
        ->addWidget(gdLotesDisponiveis =
                        Grade(tsLotes, "gdLotesDisponiveis", m_dsLotes,
                              {coluna(QStringLiteral("NUMEROLOTE"), QString::fromUtf8("Número do Lote"), 140),
                               coluna(QStringLiteral("QTDEDISPONIVEL"), QString::fromUtf8("Qtde Disponível"), 100),
                               coluna(QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("Local de Estoque"), 90),
                               coluna(QStringLiteral("DESCLOCAL"), QStringLiteral("Nome Local"), 160),
                               coluna(QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"), 160)}));
    pgc->addTab(tsLotes, QString::fromUtf8("Lotes disponíveis"));

    auto* tsEquivalentes = new QWidget;
    auto* equivalentes = new QVBoxLayout(tsEquivalentes);
    equivalentes->addWidget(gdEquivalentes = Grade(tsEquivalentes, "KxDbGrid3", m_dsEquivalentes,
                                                   {coluna(QStringLiteral("FK_PRODUTOEQUIVALENTE"),
                                                           QString::fromUtf8("Código"), 120),
                                                    coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"),
                                                           300)}));
    btnInfoProd = new QPushButton(QString::fromUtf8("Informações do Produto"), tsEquivalentes);
    btnInfoProd->setObjectName(QStringLiteral("btnInfoProd"));
    equivalentes->addWidget(btnInfoProd);
    pgc->addTab(tsEquivalentes, QStringLiteral("Produtos Equivalentes"));

    auto* tsTerceiros = new QWidget;
    (new QVBoxLayout(tsTerceiros))
        ->addWidget(gdTerceiros = Grade(tsTerceiros, "gdTerceiros", m_dsTerceiros,
                                        {coluna(QStringLiteral("FORNECEDOR"), QStringLiteral("Terceiro"), 260),
                                         coluna(QStringLiteral("SALDO"), QStringLiteral("Saldo"), 100)}));
    pgc->addTab(tsTerceiros, QStringLiteral("Em poder de Terceiros"));
    layout->addWidget(pgc, 1);

    gdPrecos->setItemDelegateForColumn(4, new TColunaCalculadaDelegate(gdPrecos, [](TKxClientDataSet* dados, int linha) {
        TKxDecimal preco;
        TKxDecimal desconto;
        TKxDecimal::TryParse(TColunaCalculadaDelegate::Valor(dados, linha, QStringLiteral("PRECO")), &preco);
        TKxDecimal::TryParse(TColunaCalculadaDelegate::Valor(dados, linha, QStringLiteral("DESCONTOMAXIMO")), &desconto);
        return KxFormatDecimal(RoundValue((preco * desconto).Dividido(TKxDecimal::FromInt(100), 10)));
    }));
    gdLotesDisponiveis->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        TKxDecimal quantidade;
        if (field && field->FieldName().compare(QLatin1String("QTDEDISPONIVEL"), Qt::CaseInsensitive) == 0 &&
            TKxDecimal::TryParse(text, &quantidade))
            text = KxFormatDecimal(RoundQuantity(quantidade));
    };
    const auto abreEquivalente = [this] {
        KxProtege([&] {
            btnInfoProdClick();
        });
    };
    connect(btnInfoProd, &QPushButton::clicked, this, abreEquivalente);
    gdEquivalentes->OnDblClick = [abreEquivalente](TKxDbGrid*) { abreEquivalente(); };
    connect(pgc, &QTabWidget::currentChanged, this, [this, tsLotes](int) {
        if (pgc->currentWidget() == tsLotes)
            tsLotesShow();
    });
}

TFrmInfoProduto::~TFrmInfoProduto()
{
    for (TKxDataSource* fonte : {m_dsLocais, m_dsPrecos, m_dsLotes, m_dsEquivalentes, m_dsTerceiros})
        fonte->SetDataSet(nullptr);
}

void TFrmInfoProduto::Executa(const QString& produto)
{
    TFrmInfoProduto janela;
    janela.CarregaProduto(produto);
    janela.exec();
}

void TFrmInfoProduto::CarregaProduto(const QString& produto)
{
    using frminfoproduto::Abre;
    m_produto = produto.trimmed();
    for (TKxDataSource* fonte : {m_dsLocais, m_dsPrecos, m_dsLotes, m_dsEquivalentes, m_dsTerceiros})
        fonte->SetDataSet(nullptr);
    std::unique_ptr<TKxDataSet> cadastro =
        Abre(QStringLiteral("SELECT DESCRICAO, CODIGOALTERNATIVO FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
             m_produto);
    descricao->setText(cadastro->IsEmpty() ? QString() : cadastro->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    codigoalternativo->setText(
        cadastro->IsEmpty() ? QString() : cadastro->FieldByName(QStringLiteral("CODIGOALTERNATIVO"))->AsString());

    m_locais = Abre(QStringLiteral("SELECT PL.FK_LOCALESTOQUE, L.DESCRICAO, PL.ENDERECOFISICO, "
                                   "CAST(0 AS NUMERIC(18,4)) AS SALDO, CAST(0 AS NUMERIC(18,4)) AS FISICO "
                                   "FROM FATPRODLOCALEST PL "
                                   "INNER JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE "
                                   "WHERE PL.FK_PRODUTO = :PRODUTO AND COALESCE(L.ATIVO, '1') = '1' AND COALESCE(L.VISUALIZANAINFPRODUTO, '1') = '1'"),
                    m_produto);
    CalculaSaldos();
    m_precos = Abre(QStringLiteral("SELECT T.DESCRICAO, P.PRECO, P.DESCONTOMAXIMO, P.PRECOCOMIMPOSTOS "
                                   "FROM FATPRECOVENDA P INNER JOIN FATTABPRECO T ON T.PK_TABPRECO = P.FK_TABPRECO "
                                   "WHERE P.FK_PRODUTO = :PRODUTO ORDER BY T.DESCRICAO"),
                    m_produto);
    m_terceiros = Abre(QStringLiteral("SELECT CAST(S.FK_CLIFOR AS VARCHAR(5)) || ' - ' || C.NOME AS FORNECEDOR, "
                                      "S.SALDO FROM SALDOESTQTERCEIRO S "
                                      "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = S.FK_CLIFOR "
                                      "WHERE S.FK_PRODUTO = :PRODUTO AND S.SALDO > 0"),
                       m_produto);
    m_equivalentes = Abre(QStringLiteral("SELECT E.FK_PRODUTOEQUIVALENTE, P.DESCRICAO FROM PRODUTOLINKEQUIVALENTE E "
                                         "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = E.FK_PRODUTOEQUIVALENTE "
                                         "WHERE E.FK_PRODUTO = :PRODUTO"),
                          m_produto);
    m_dsLocais->SetDataSet(m_locais.get());
    m_dsPrecos->SetDataSet(m_precos.get());
    m_dsTerceiros->SetDataSet(m_terceiros.get());
    m_dsEquivalentes->SetDataSet(m_equivalentes.get());
    for (TKxDbGrid* grade : {gdLocais, gdPrecos, gdTerceiros, gdEquivalentes})
        grade->Rebind();
    m_lotes.reset();
}

// Balances now, per place; the place with the most free stock first.
void TFrmInfoProduto::CalculaSaldos()
{
    if (!m_locais || m_locais->IsEmpty())
        return;
    const QDate hoje = GetDefaultConnection()->DATETIME().date();
    for (m_locais->First(); !m_locais->Eof(); m_locais->Next()) {
        const int local = m_locais->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->AsInteger();
        m_locais->Edit();
        m_locais->FieldByName(QStringLiteral("SALDO"))->SetAsBCD(TEstoque::SaldoDisponivel(m_produto, local, hoje));
        m_locais->FieldByName(QStringLiteral("FISICO"))->SetAsBCD(TEstoque::SaldoProduto(m_produto, local, hoje));
        m_locais->Post();
    }
    m_locais->SetIndexFieldNames(QStringLiteral("SALDO"));
    m_locais->First();
}

QString TFrmInfoProduto::TextoValorDesconto() const
{
    if (!m_precos || m_precos->IsEmpty())
        return {};
    const TKxDecimal preco = frminfoproduto::Decimal(m_precos->FieldByName(QStringLiteral("PRECO")));
    const TKxDecimal desconto = frminfoproduto::Decimal(m_precos->FieldByName(QStringLiteral("DESCONTOMAXIMO")));
    return KxFormatDecimal(RoundValue((preco * desconto).Dividido(TKxDecimal::FromInt(100), 10)));
}

void TFrmInfoProduto::tsLotesShow()
{
    m_dsLotes->SetDataSet(nullptr);
    m_lotes.reset();
    if (TConfig(TConfig::GeneralName).GetValue(QStringLiteral("RegistroPorLote")).toString().trimmed() !=
        QLatin1String("1"))
        return;
    m_lotes = frminfoproduto::Abre(
        QStringLiteral("SELECT L.NUMEROLOTE, L.FK_LOCALESTOQUE, LE.DESCRICAO AS DESCLOCAL, "
                       "CAST('' AS VARCHAR(60)) AS FORNECEDOR, "
                       "SUM(CASE WHEN M.TIPO = 'E' THEN M.QTDE ELSE -M.QTDE END) AS QTDEDISPONIVEL "
                       "FROM FATPRODCTRLLOTE L "
                       "INNER JOIN FATMOVCTRLLOTE M ON M.FK_PRODCTRLLOTE = L.PK_PRODCTRLLOTE "
                       "LEFT JOIN FATLOCALESTOQUE LE ON LE.PK_LOCALESTOQUE = L.FK_LOCALESTOQUE "
                       "WHERE L.FK_PRODUTO = :PRODUTO "
                       "GROUP BY L.NUMEROLOTE, L.FK_LOCALESTOQUE, LE.DESCRICAO "
                       "HAVING SUM(CASE WHEN M.TIPO = 'E' THEN M.QTDE ELSE -M.QTDE END) > 0 "
                       "ORDER BY L.NUMEROLOTE"),
        m_produto);
    m_dsLotes->SetDataSet(m_lotes.get());
    gdLotesDisponiveis->Rebind();
}

void TFrmInfoProduto::btnInfoProdClick()
{
    if (!m_equivalentes || m_equivalentes->IsEmpty())
        return;
    const QString equivalente =
        m_equivalentes->FieldByName(QStringLiteral("FK_PRODUTOEQUIVALENTE"))->AsString().trimmed();
    if (equivalente.isEmpty())
        return;
    TFrmInfoProduto segunda(this);
    segunda.setWindowTitle(windowTitle() + QStringLiteral(" Equivalente"));
    segunda.move(x(), y() + 20);
    segunda.CarregaProduto(equivalente);
    if (AbreEquivalente)
        AbreEquivalente(&segunda);
    else
        segunda.exec();
}
