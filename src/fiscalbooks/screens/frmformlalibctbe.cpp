#include "frmformlalibctbe.h"

#include "fraequac.h"
#include "grcalctable.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxmessagesink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct TGrupo {
    const char* nome;
    QStringList campos;
};

const TGrupo kGrupos[] = {
    {"Valores_do_Titulo",
     {"Nominal", "Liquido", "LiquidoBaixa", "Perda", "Transferencia", "Multa", "Juros", "Outros_Acrescimos",
      "Abatimento", "Desconto", "Outras_Deducoes", "Adiantamento", "ImpostosRetidos"}},
    {"Valores_Conta_Corrente", {"ValorCtaCorrente", "ValorCtaCorrenteDeb", "ValorCtaCorrenteCred"}},
    {"Valores_de_Estoque", {"ValorEstoque"}},
    {"Valores_da_NotaFiscal",
     {"ValorIt_Bruto", "ValorIt_Desconto", "ValorIt_Frete", "ValorIt_Seguro", "ValorIt_OutrasDespesas", "ValorIt_IPI",
      "ValorIt_ST", "ValorIt_ICMS", "ValorIt_ICMSDeson", "ValorIt_DIF", "ValorIt_FCP", "ValorIt_II",
      "ValorIt_DespAduan", "ValorIt_Siscomex", "ValorIt_PIS", "ValorIt_Cofins", "ValorIt_CSLL", "ValorIt_IR",
      "ValorIt_ISS", "ValorIt_INSS"}},
};

}  // namespace

TFrmFormlaLibCtbe::TFrmFormlaLibCtbe(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFormlaLibCtbe"));
    setWindowTitle(QStringLiteral("FrmFormlaLibCtbe"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Descrição:"), this));
    edtDescricao = new QLineEdit(this);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setMaxLength(60);
    topo->addWidget(edtDescricao, 1);
    layout->addLayout(topo);
    FraEquac = new TFraEquac(this);
    layout->addWidget(FraEquac, 1);
    auto* botoes = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmFormlaLibCtbe::Prepara()
{
    m_preparado = true;
    TGRXMLProp* raiz = FraEquac->Propriedades->GetRoot();
    for (const TGrupo& grupo : kGrupos)
        for (const QString& campo : grupo.campos)
            raiz->SeekPath(QString::fromLatin1(grupo.nome) + QLatin1Char('.') + campo, true);
    FraEquac->Carrega();
    FraEquac->Tree->expandAll();
}

void TFrmFormlaLibCtbe::showEvent(QShowEvent* evento)
{
    if (!m_preparado)
        Prepara();
    QDialog::showEvent(evento);
}

bool TFrmFormlaLibCtbe::Confirma()
{
    if (FraEquac->Calc->CalcString().isEmpty()) {
        Mensagem(QStringLiteral("Digite uma fórmula."));
        return false;
    }
    if (!FraEquac->Calc->Normalize()) {
        Mensagem(QStringLiteral("A fórmula está incorreta. Verifique por favor."));
        return false;
    }
    if (edtDescricao->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe uma descrição para esta formula."));
        edtDescricao->setFocus();
        return false;
    }
    accept();
    return true;
}
