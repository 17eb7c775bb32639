#include "mantitulodocbaixacons.h"

#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxrounding.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TmanTituloDocBaixaCons::TmanTituloDocBaixaCons(QWidget* owner)
    : QWidget(owner)
{
}

TmanTituloDocBaixaCons::~TmanTituloDocBaixaCons() = default;

QString TmanTituloDocBaixaCons::Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
}

QString TmanTituloDocBaixaCons::Descricao(const QString& sql, const QVariant& chave)
{
    if (chave.isNull())
        return QString();
    const auto linhas = kxsql::Select(GetDefaultConnection(), sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

QLineEdit* TmanTituloDocBaixaCons::Mostra(QWidget* pai, QGridLayout* grid, const char* nome, const QString& caption,
                                          int linha, int coluna, QLabel** rotulo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    auto* l = new QLabel(caption, pai);
    grid->addWidget(l, linha, coluna);
    grid->addWidget(e, linha + 1, coluna);
    if (rotulo)
        *rotulo = l;
    return e;
}

QWidget* TmanTituloDocBaixaCons::MontaLista(TKxDataSource* fonte)
{
    m_layout = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(fonte);
    m_layout->addWidget(dbg, 1);

    pgcDetalhe = new QTabWidget(this);
    auto* pagamento = new QWidget(pgcDetalhe);
    m_observacoes = new QWidget(pgcDetalhe);
    pgcDetalhe->addTab(pagamento, QStringLiteral("Pagamento"));
    pgcDetalhe->addTab(m_observacoes, QString::fromUtf8("Observações"));
    return pagamento;
}

void TmanTituloDocBaixaCons::MontaObservacao()
{
    auto* obs = new QVBoxLayout(m_observacoes);
    mmoObservacao = new QPlainTextEdit(m_observacoes);
    mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
    mmoObservacao->setReadOnly(true);
    obs->addWidget(mmoObservacao);
    m_layout->addWidget(pgcDetalhe);
}

void TmanTituloDocBaixaCons::MostraDescricoes(const std::function<QVariant(const char*)>& chave,
                                              const QString& observacao)
{
    edtFormaPagto->setText(Descricao(QStringLiteral("SELECT DESCRICAO FROM FINTIPODOC WHERE PK_TIPODOC = :K"),
                                     chave("FK_TIPODOC")));
    edtConta->setText(Descricao(QStringLiteral("SELECT DESCRICAO FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"),
                                chave("FK_CONTACORRENTE")));
    edtSituacao->setText(Descricao(QStringLiteral("SELECT DESCRICAO FROM FINSITUACAO WHERE PK_SITUACAO = :K"),
                                   chave("FK_SITUACAO")));
    mmoObservacao->setPlainText(observacao);
}
