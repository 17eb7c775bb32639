#include "frmconsultacotacoesitemnnf.h"

#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxvalues.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmConsultaCotacoesItemNNF::TFrmConsultaCotacoesItemNNF(int empresa, qint64 cotacao, const QString& produto,
                                                         int fornecedor, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_empresa(empresa), m_cotacao(cotacao), m_produto(produto), m_fornecedor(fornecedor)
{
    setObjectName(QStringLiteral("FrmConsultaCotacoesItemNNF"));
    setWindowTitle(QString::fromUtf8("Ultimas Cotações do Item."));
    btnCancFinish->setVisible(false);
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);
    cbTodosFornecedores = new QCheckBox(QStringLiteral("Todos os Fornecedores"), tsBegin);
    cbTodosFornecedores->setObjectName(QStringLiteral("cbTodosFornecedores"));
    grdCotacoes = new QTableWidget(tsBegin);
    grdCotacoes->setObjectName(QStringLiteral("grdCotacoes"));
    grdCotacoes->setColumnCount(6);
    grdCotacoes->setHorizontalHeaderLabels({QString::fromUtf8("Número"), QStringLiteral("Data"), QStringLiteral("Nome"),
                                            QStringLiteral("Quantidade "), QString::fromUtf8("Valor Unitário"),
                                            QStringLiteral("Valor Total")});
    grdCotacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCotacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCotacoes->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cbTodosFornecedores);
    layout->addWidget(grdCotacoes, 1);
    connect(cbTodosFornecedores, &QCheckBox::clicked, this, [this] {
        KxProtege([&] {
            CarregaLinhas();
        });
    });
    CarregaLinhas();
}

TFrmConsultaCotacoesItemNNF::~TFrmConsultaCotacoesItemNNF() = default;

void TFrmConsultaCotacoesItemNNF::Executa(int empresa, qint64 cotacao, const QString& produto, int fornecedor)
{
    TFrmConsultaCotacoesItemNNF form(empresa, cotacao, produto, fornecedor);
    form.exec();
}

void TFrmConsultaCotacoesItemNNF::CarregaLinhas()
{
    const TSqlComando comando = TCotacaoDAO::SQLCotacoesProduto(m_empresa, m_cotacao, m_fornecedor, m_produto,
                                                                cbTodosFornecedores->isChecked());
    const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    const auto valor = [](const QVariant& v) {
        TKxDecimal d;
        TKxDecimal::TryParse(kxsql::Text(v).trimmed(), &d);
        return KxFormatDecimal(d.Rescaled(2));
    };
    grdCotacoes->setRowCount(0);
    grdCotacoes->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        // PK_COTACAO, CRIACAO, PK_CLIFOR, NOME, QUANTIDADE, VALORUNITARIO, Valor_Total
        const kxsql::TRow& linha = linhas[i];
        const QStringList textos = {
            kxsql::Text(linha.value(0)).trimmed(), linha.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")),
            kxsql::Text(linha.value(2)).trimmed() + QStringLiteral(" - ") + kxsql::Text(linha.value(3)).trimmed(),
            valor(linha.value(4)), valor(linha.value(5)), valor(linha.value(6))};
        for (int c = 0; c < textos.size(); ++c)
            grdCotacoes->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
}
