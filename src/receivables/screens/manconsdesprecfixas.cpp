#include "manconsdesprecfixas.h"

#include "fincpag.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manconsdesprecfixas {

enum TColuna { ColMarca, ColDocumento, ColFornecedor, ColSituacao, ColValor, ColEmissao, ColVencimento };

constexpr int PapelChave = Qt::UserRole;
constexpr int PapelSituacao = Qt::UserRole + 1;

QTableWidgetItem* Celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace manconsdesprecfixas

TmanConsDespRecFixas::TmanConsDespRecFixas(QWidget* parent) : QDialog(parent)
{
    using namespace manconsdesprecfixas;
    setObjectName(QStringLiteral("manConsDespRecFixas"));
    setWindowTitle(QStringLiteral("Despesas e Receitas Fixas Geradas"));
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    grade = new QTableWidget(0, 7, this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QString(), QStringLiteral("Documento"), QStringLiteral("Fornecedor"),
                                      QStringLiteral("Situação"), QStringLiteral("Valor Parcela"),
                                      QStringLiteral("Data Emissão"), QStringLiteral("Data Vencimento")});
    grade->horizontalHeader()->setSectionResizeMode(ColFornecedor, QHeaderView::Stretch);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(btnExcluir);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        try {
            Exclui();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    connect(grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_carregando || item->column() != ColMarca)
            return;
        const bool marcado = item->checkState() == Qt::Checked;
        if (marcado && !Marca(item->row(), true)) {
            m_carregando = true;
            item->setCheckState(Qt::Unchecked);
            m_carregando = false;
        }
    });
}

TmanConsDespRecFixas::~TmanConsDespRecFixas() = default;

bool TmanConsDespRecFixas::Carrega()
{
    using namespace manconsdesprecfixas;
    // Only the payables' fixed titles are kept here so far.
    QVector<kxsql::TRow> linhas;
    if (Tipo.trimmed().isEmpty() || Tipo.trimmed() == QLatin1String("D")) {
        linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT C.PK_CPAG, C.NUMDOCTO, F.NOME, C.FK_SITUACAO, C.VALORPARCELA, C.DTEMISSAO, "
                           "C.DTVENCIMENTO FROM FINCPAG C LEFT JOIN ALLCLIFOR F ON F.PK_CLIFOR = C.FK_CLIFOR "
                           "WHERE C.FK_ORIGEMDOC = :ORIGEM AND C.FK_ORIGEMDOCID = :MODELO AND C.FK_SITUACAO <> :CANCELADO "
                           "ORDER BY C.NUMDOCTO, C.PK_CPAG"),
            {{QStringLiteral("ORIGEM"), int(OrigemCPagAuto)},
             {QStringLiteral("MODELO"), PkDespRec},
             {QStringLiteral("CANCELADO"), int(SitCPagCancelado)}});
    }
    m_carregando = true;
    grade->setRowCount(0);
    for (const kxsql::TRow& l : std::as_const(linhas)) {
        const int r = grade->rowCount();
        grade->insertRow(r);
        auto* marca = Celula(QString());
        marca->setFlags(marca->flags() | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(PapelChave, l[0].toLongLong());
        marca->setData(PapelSituacao, l[3].toInt());
        grade->setItem(r, ColMarca, marca);
        grade->setItem(r, ColDocumento, Celula(l[1].toString().trimmed()));
        grade->setItem(r, ColFornecedor, Celula(l[2].toString().trimmed()));
        grade->setItem(r, ColSituacao, Celula(TfinCPag::DescricaoSituacao(l[3].toInt())));
        grade->setItem(r, ColValor, Celula(l[4].toString()));
        grade->setItem(r, ColEmissao, Celula(l[5].toDate().toString(QStringLiteral("dd/MM/yyyy"))));
        grade->setItem(r, ColVencimento, Celula(l[6].toDate().toString(QStringLiteral("dd/MM/yyyy"))));
    }
    m_carregando = false;
    if (linhas.isEmpty()) {
        Mensagem(QStringLiteral("Não foram encontrados títulos gerados por esta Despesa/Receita !"), 0);
        return false;
    }
    return true;
}

void TmanConsDespRecFixas::Executa()
{
    if (!Carrega())
        return;
    exec();
}

bool TmanConsDespRecFixas::Marca(int linha, bool marcado)
{
    using namespace manconsdesprecfixas;
    QTableWidgetItem* item = grade->item(linha, ColMarca);
    if (!item)
        return false;
    const int situacao = item->data(PapelSituacao).toInt();
    if (marcado && situacao != SitCPagPendente && situacao != SitCPagAprovacaoAlcada) {
        Mensagem(QStringLiteral("Título não autorizado para cancelamento !\r\nSituação não autorizada para o processo !"),
                 0);
        return false;
    }
    m_carregando = true;
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_carregando = false;
    return true;
}

QList<qint64> TmanConsDespRecFixas::Marcados() const
{
    using namespace manconsdesprecfixas;
    QList<qint64> chaves;
    for (int r = 0; r < grade->rowCount(); ++r) {
        QTableWidgetItem* item = grade->item(r, ColMarca);
        if (item && item->checkState() == Qt::Checked)
            chaves << item->data(PapelChave).toLongLong();
    }
    return chaves;
}

void TmanConsDespRecFixas::Exclui()
{
    const QList<qint64> chaves = Marcados();
    if (chaves.isEmpty())
        return;
    TKxConnection* c = GetDefaultConnection();
    {
        kxsql::TTransacaoPropria transacao(c);
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        for (qint64 chave : chaves) {
            // A title that left the situations allowed meanwhile refuses the whole.
            if (titulo->ExcluiTitulo(chave) == 0)
                throw EKxError(QStringLiteral(
                    "-Título não autorizado para cancelamento !\r\nSituação não autorizada para o processo !"));
        }
        transacao.Commit();
    }
    Mensagem(QStringLiteral("Título(s) excluído(s) com sucesso !"), 0);
    if (!Carrega())
        accept();
}
