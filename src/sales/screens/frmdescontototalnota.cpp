#include "frmdescontototalnota.h"

#include "itempedidonota.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDescontoTotalNota::TFrmDescontoTotalNota(TPedidoNota* documento, QWidget* parent)
    : QDialog(parent), m_documento(documento)
{
    setObjectName(QStringLiteral("FrmDescontoTotalNota"));
    setWindowTitle(QStringLiteral("Aplicar Desconto no Total da Nota"));
    auto* layout = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("% Desconto"), this));
    edtDesconto = new QLineEdit(this);
    edtDesconto->setObjectName(QStringLiteral("edtDesconto"));
    edtDesconto->setAlignment(Qt::AlignRight);
    linha->addWidget(edtDesconto);
    btnCalcular = new QPushButton(QStringLiteral("..."), this);
    btnCalcular->setObjectName(QStringLiteral("btnCalcular"));
    btnCalcular->setToolTip(QStringLiteral("Calcular a partir  de um Valor"));
    linha->addWidget(btnCalcular);
    layout->addLayout(linha);
    layout->addWidget(new QLabel(QStringLiteral("Pode haver diferença nos calculos dos descontos, verifique"), this));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnAplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnAplicar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    const auto protegido = [this](void (TFrmDescontoTotalNota::*acao)()) {
        return [this, acao] {
            KxProtege([&] {
                (this->*acao)();
            });
        };
    };
    connect(btnCalcular, &QPushButton::clicked, this, protegido(&TFrmDescontoTotalNota::btnCalcularClick));
    connect(btnAplicar, &QPushButton::clicked, this, protegido(&TFrmDescontoTotalNota::btnAplicarClick));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    PerguntaValor = [this]() -> std::optional<QString> {
        const QString valor = InputBoxText(QStringLiteral("Calcular % de Desconto"),
                                           QStringLiteral("Informe o valor a ser abatido do Total da Nota"),
                                           QStringLiteral("0"));
        if (!InputBoxConfirmado())
            return std::nullopt;
        return valor;
    };
}

TFrmDescontoTotalNota::~TFrmDescontoTotalNota() = default;

void TFrmDescontoTotalNota::Executa(TPedidoNota* documento)
{
    TFrmDescontoTotalNota dialogo(documento);
    dialogo.exec();
}

TKxDecimal TFrmDescontoTotalNota::PercentualDoValor(const TKxDecimal& valor, const TKxDecimal& base)
{
    if (base.Sign() <= 0)
        throw EKxError(QStringLiteral("-O documento não tem total para calcular o desconto."));
    return (valor * TKxDecimal::FromInt(100)).Dividido(base, 5);
}

TKxDecimal TFrmDescontoTotalNota::BaseDesconto() const
{
    TKxDecimal ipi;
    if (TPedidoNotaImposto* imposto = m_documento->GetImposto(); imposto && imposto->Active() && !imposto->IsEmpty())
        ipi = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI);
    return m_documento->GetFieldAsDecimal(TPedidoNota::totalProduto) + ipi +
           m_documento->GetFieldAsDecimal(TPedidoNota::totalServico);
}

void TFrmDescontoTotalNota::btnCalcularClick()
{
    if (!PerguntaValor)
        return;
    const std::optional<QString> texto = PerguntaValor();
    if (!texto)
        return;
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto->trimmed(), &valor))
        throw EKxError(QString::fromUtf8("-Valor inválido: ") + *texto);
    if (valor.Sign() <= 0 || !m_documento)
        return;
    edtDesconto->setText(KxFormatDecimal(PercentualDoValor(valor, BaseDesconto())));
}

void TFrmDescontoTotalNota::btnAplicarClick()
{
    const QString texto = edtDesconto->text().trimmed();
    if (!texto.isEmpty() && m_documento) {
        TKxDecimal percentual;
        if (!TKxDecimal::TryParse(texto, &percentual))
            throw EKxError(QString::fromUtf8("-Percentual de desconto inválido: ") + texto);
        TItemPedidoNota* itens = m_documento->GetItems();
        if (itens->Active() && !itens->IsEmpty()) {
            itens->PushBookmark();
            try {
                for (itens->First(); !itens->Eof(); itens->Next()) {
                    itens->SetFieldDecimal(TItemPedidoNota::percDesconto, percentual);
                    itens->Post();
                }
            } catch (...) {
                itens->PopBookmark();
                throw;
            }
            itens->PopBookmark();
        }
        m_documento->CalculaTotais();
    }
    accept();
}
