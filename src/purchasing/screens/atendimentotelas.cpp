#include "atendimentotelas.h"

#include "pedidoentrada.h"

#include "dm.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "msgstack.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace atendimentotelas {

int AbrePedidoNaTela(TPedidoEntrada* pedido)
{
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actPedidoCompra")) : nullptr;
    if (!acao || !acao->isEnabled())
        throw EKxError(QString::fromUtf8("-Usuário sem acesso ao Pedido de Compra."));
    dm->MsgStack()->Push(TMsgObject(pedido), QStringLiteral("FrmPedidoCompra"), {QStringLiteral("ATENDIMENTO_COTACAO")});
    acao->setData(QVariant::fromValue(static_cast<QObject*>(pedido)));
    acao->setToolTip(QStringLiteral("MODAL"));
    int resposta = -2;
    try {
        acao->trigger();
        bool ok = false;
        const int lida = acao->data().toInt(&ok);
        if (ok)
            resposta = lida;
    } catch (...) {
        acao->setData(0);
        acao->setToolTip(QString());
        throw;
    }
    acao->setData(0);
    acao->setToolTip(QString());
    return resposta;
}

TFiltrosSC FiltrosSC(QWidget* pagina, const QString& situacoes, const char* nomeInicial, const char* nomeFinal)
{
    TFiltrosSC f;
    f.Layout = new QGridLayout;
    f.Empresa = new QLineEdit(pagina);
    f.Empresa->setObjectName(QStringLiteral("edtEmpresa"));
    f.Empresa->setEnabled(false);
    f.Empresa->setMaximumWidth(100);
    f.Layout->addWidget(new QLabel(QStringLiteral("Empresa"), pagina), 0, 0);
    f.Layout->addWidget(f.Empresa, 0, 1);
    f.Sc = new TKxLocateCode(pagina);
    f.Sc->setObjectName(QStringLiteral("edtSc"));
    f.Sc->SetCaption(QString::fromUtf8("SC Específica "));
    f.Sc->LocateTable = QStringLiteral("Sc");
    f.Sc->SetLocateKeyField(QStringLiteral("PK_SC"));
    f.Sc->SetLocateSearchFields(QStringLiteral("PK_SC"));
    f.Sc->SetLocateWhere(situacoes);
    f.Layout->addWidget(f.Sc, 1, 0, 1, 2);
    f.Inicial = new QDateEdit(pagina);
    f.Inicial->setObjectName(QString::fromLatin1(nomeInicial));
    f.Final = new QDateEdit(pagina);
    f.Final->setObjectName(QString::fromLatin1(nomeFinal));
    for (QDateEdit* data : {f.Inicial, f.Final}) {
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
    }
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(f.Inicial);
    periodo->addWidget(new QLabel(QStringLiteral(" Até "), pagina));
    periodo->addWidget(f.Final);
    periodo->addStretch(1);
    f.Layout->addWidget(new QLabel(QString::fromUtf8("Programação de"), pagina), 2, 0);
    f.Layout->addLayout(periodo, 2, 1);
    f.Layout->setColumnStretch(1, 1);
    return f;
}

} // namespace atendimentotelas
