#include "manchequeconfirma.h"

#include "formlauncher.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxmessagesink.h"
#include "kxrounding.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manchequeconfirma {

QString Texto(TGRXMLReader* p, int n, const char* campo)
{
    TGRXMLProp* prop = p->FindProp(QStringLiteral("Cheques.%1.%2").arg(n).arg(QString::fromLatin1(campo)));
    return prop ? prop->Value() : QString();
}

} // namespace manchequeconfirma

TmanChequeConfirma::TmanChequeConfirma(TGRXMLReader* parametros, int qtd, QWidget* parent)
    : TFormPadraoGeral(parent), m_parametros(parametros)
{
    using manchequeconfirma::Texto;
    setObjectName(QStringLiteral("manChequeConfirma"));
    SetCaption(QString::fromUtf8("Confirma impressão do(s) Cheque(s)"));
    resize(560, 320);
    auto* layout = new QVBoxLayout(this);
    lvCheque = new QTreeWidget(this);
    lvCheque->setObjectName(QStringLiteral("lvCheque"));
    lvCheque->setHeaderLabels({QStringLiteral("Cheque"), QStringLiteral("Valor"), QStringLiteral("Favorecido")});
    lvCheque->setRootIsDecorated(false);
    for (int n = 0; n < qtd; ++n) {
        auto* item = new QTreeWidgetItem(lvCheque);
        item->setText(0, Texto(parametros, n, "NumCheque"));
        double valor = 0;
        TGRXMLProp::TextToFloat(Texto(parametros, n, "Valor"), &valor);
        item->setText(1, FormatByMask(QStringLiteral("###,###,##0.00"), valor));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, Texto(parametros, n, "Favorecido"));
        bool impresso = false;
        TGRXMLProp::TextToBool(Texto(parametros, n, "Impresso"), &impresso);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, impresso ? Qt::Checked : Qt::Unchecked);
    }
    lvCheque->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(lvCheque, 1);
    chkImprimirCopia = new QCheckBox(QString::fromUtf8("Imprimir Cópia dos cheques confirmados"), this);
    chkImprimirCopia->setObjectName(QStringLiteral("chkImprimirCopia"));
    layout->addWidget(chkImprimirCopia);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar os Marcados"), this);
    btnImprimirDesmarcados = new QPushButton(QStringLiteral("Imprimir Desmarcados"), this);
    btnIgnorar = new QPushButton(QString::fromUtf8("Ignorar Toda a Impressão"), this);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnImprimirDesmarcados);
    botoes->addStretch(1);
    botoes->addWidget(btnIgnorar);
    layout->addLayout(botoes);

    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        if (Marcados(true) == 0) {
            Mensagem(QString::fromUtf8("Não existem cheques Marcados!"));
            return;
        }
        m_resposta = rcConfirmar;
        accept();
    });
    connect(btnImprimirDesmarcados, &QPushButton::clicked, this, [this] {
        if (Marcados(false) == 0) {
            Mensagem(QString::fromUtf8("Não existem cheques desmarcados!"));
            return;
        }
        m_resposta = rcImprimirDesmarcados;
        accept();
    });
    connect(btnIgnorar, &QPushButton::clicked, this, [this] {
        m_resposta = rcIgnorar;
        reject();
    });
}

TmanChequeConfirma::~TmanChequeConfirma() = default;

int TmanChequeConfirma::Marcados(bool marcado) const
{
    int n = 0;
    for (int i = 0; i < lvCheque->topLevelItemCount(); ++i)
        if ((lvCheque->topLevelItem(i)->checkState(0) == Qt::Checked) == marcado)
            ++n;
    return n;
}

void TmanChequeConfirma::GravaMarcas()
{
    for (int i = 0; i < lvCheque->topLevelItemCount(); ++i)
        m_parametros->ForceProp(QStringLiteral("Cheques.%1.Impresso").arg(i))
            ->SetTypedValue(QStringLiteral("Boolean"), lvCheque->topLevelItem(i)->checkState(0) == Qt::Checked);
    m_parametros->ForceProp(QStringLiteral("ImprimirCopia"))
        ->SetTypedValue(QStringLiteral("Boolean"), chkImprimirCopia->isChecked());
}

int TmanChequeConfirma::Executa(TGRXMLReader* parametros, int qtd, QWidget* owner)
{
    TmanChequeConfirma dialogo(parametros, qtd, owner);
    KxExecModal(&dialogo);
    // However it closed, the marks the user left go back to the queue.
    dialogo.GravaMarcas();
    return dialogo.Resposta();
}
