#include "manconsdoctoscheque.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manconsdoctoscheque {

QString Dinheiro(const QVariant& valor)
{
    TKxDecimal d;
    QString texto = kxsql::Text(valor).trimmed();
    if (!TKxDecimal::TryParse(texto, &d))
        d = TKxDecimal(0, 2);
    return FormatByMask(QStringLiteral("###,###,##0.00"), d.ToDouble());
}

} // namespace manconsdoctoscheque

TmanConsDoctosCheque::TmanConsDoctosCheque(qint64 baixa, QWidget* parent)
    : TFormPadraoGeral(parent), m_baixa(baixa), m_valor(0, 2)
{
    setObjectName(QStringLiteral("manConsDoctosCheque"));
    SetCaption(QStringLiteral("Lote de Documentos"));
    resize(560, 340);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    lblDocumento = new QLabel(QStringLiteral("Documento "), this);
    lblDocumento->setObjectName(QStringLiteral("lblDocumento"));
    lblValor = new QLabel(this);
    lblValor->setObjectName(QStringLiteral("lblValor"));
    topo->addWidget(lblDocumento, 1);
    topo->addWidget(new QLabel(QStringLiteral("Valor"), this));
    topo->addWidget(lblValor);
    layout->addLayout(topo);
    grdDocumentos = new QTableWidget(0, 3, this);
    grdDocumentos->setObjectName(QStringLiteral("grdDocumentos"));
    grdDocumentos->setHorizontalHeaderLabels(
        {QString::fromUtf8("Número Documento"), QString::fromUtf8("Descrição"), QStringLiteral("Valor Pagto.")});
    grdDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDocumentos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdDocumentos, 1);
    auto* botoes = new QHBoxLayout;
    btnCancelarTodas = new QPushButton(QStringLiteral("&Cancelar Todas"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    botoes->addStretch(1);
    botoes->addWidget(btnCancelarTodas);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCancelarTodas, &QPushButton::clicked, this, [this] {
        if (Pergunta(QStringLiteral("Confirma o \"Cancelamento de todos as Baixas\" ?")) != IDNO)
            accept();
    });
}

TmanConsDoctosCheque::~TmanConsDoctosCheque() = default;

void TmanConsDoctosCheque::FormShow()
{
    TFormPadraoGeral::FormShow();
    Carrega();
}

void TmanConsDoctosCheque::Carrega()
{
    using namespace manconsdoctoscheque;
    grdDocumentos->setRowCount(0);
    m_valor = TKxDecimal(0, 2);
    QString numero;
    try {
        const auto linhas = kxsql::Select(
            TKxConnection::GetDefault(),
            QStringLiteral("SELECT CPAG.NUMDOCTO, CPAG.DESCRICAO, DB.VALORDOCTOPAG, CQ.NUMCHEQUE, CQ.VALORCHEQUE "
                           "FROM FINCHEQUE CQ JOIN FINCPAGCHEQUELINK CQL ON (CQL.FK_CPAGCHEQUE = CQ.PK_CHEQUE) "
                           "JOIN FINCPAGDOCBAIXA DB ON (DB.PK_CPAGDOCBAIXA = CQL.FK_CPAGDOCBAIXA) "
                           "JOIN FINCPAGDOCBAIXALINK DBL ON (DBL.FK_CPAGDOCBAIXA = DB.PK_CPAGDOCBAIXA) "
                           "JOIN FINCPAG CPAG ON (CPAG.PK_CPAG = DBL.FK_CPAG) "
                           "WHERE CQ.SITUACAOCHEQUE = 1 AND DB.FK_SITUACAO <> 3 "
                           "AND CQ.PK_CHEQUE = (SELECT DISTINCT FK_CPAGCHEQUE FROM FINCPAGCHEQUELINK "
                           "WHERE FK_CPAGDOCBAIXA = :B) "
                           "ORDER BY CPAG.NUMDOCTO, DB.PK_CPAGDOCBAIXA"),
            {{QStringLiteral("B"), m_baixa}});
        grdDocumentos->setRowCount(int(linhas.size()));
        for (int i = 0; i < linhas.size(); ++i) {
            grdDocumentos->setItem(i, 0, new QTableWidgetItem(kxsql::Text(linhas[i][0]).trimmed()));
            grdDocumentos->setItem(i, 1, new QTableWidgetItem(kxsql::Text(linhas[i][1]).trimmed()));
            auto* valor = new QTableWidgetItem(Dinheiro(linhas[i][2]));
            valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdDocumentos->setItem(i, 2, valor);
        }
        if (!linhas.isEmpty()) {
            numero = kxsql::Text(linhas[0][3]).trimmed();
            TKxDecimal::TryParse(kxsql::Text(linhas[0][4]).trimmed(), &m_valor);
        }
    } catch (const EKxError& erro) {
        Mensagem(QStringLiteral("Erro na pesquisa dos documentos associados ao cheque !\r\n") + erro.Message());
    }
    lblDocumento->setText(QStringLiteral("Documento ") + numero);
    lblValor->setText(FormatByMask(QStringLiteral("###,###,##0.00"), m_valor.ToDouble()));
}
