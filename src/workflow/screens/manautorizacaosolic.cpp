#include "manautorizacaosolic.h"

#include "autorizacaodoclist.h"
#include "autorizacaotelas.h"
#include "checkautorizacao.h"

#include "kxchecklist.h"
#include "kxedit.h"
#include "kxmemo.h"
#include "kxrounding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace manautorizacaosolic {

constexpr int KeyRole = Qt::UserRole;

QLabel* Rotulo(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace manautorizacaosolic

TmanAutorizacaoSolic::TmanAutorizacaoSolic(QWidget* parent) : QWidget(parent), m_total(0, 4)
{
    setObjectName(QStringLiteral("manAutorizacaoSolic"));
    auto* layout = new QGridLayout(this);
    // Room above each captioned edit for its caption.
    layout->setContentsMargins(4, 18, 4, 4);
    layout->setVerticalSpacing(4);

    Atividade = TAutorizacaoTelas::EditLeitura(this, QStringLiteral("Atividade"), QStringLiteral("Autorização para"));
    TipoDoc = TAutorizacaoTelas::EditLeitura(this, QStringLiteral("TipoDoc"), QStringLiteral("Tipo de Documento"));
    layout->addWidget(Atividade, 0, 0);
    layout->addWidget(TipoDoc, 0, 1);

    LstCoop = new TKxCheckList(this);
    LstCoop->setObjectName(QStringLiteral("LstCoop"));
    // Two columns: the names flow down and wrap into the next column.
    LstCoop->setFlow(QListView::TopToBottom);
    LstCoop->setWrapping(true);
    LstCoop->setResizeMode(QListView::Adjust);
    LstCoop->setMaximumHeight(90);
    cbCooperadorDestino = new QComboBox(this);
    cbCooperadorDestino->setObjectName(QStringLiteral("cbCooperadorDestino"));
    cbCooperadorDestino->setVisible(false);
    layout->addWidget(manautorizacaosolic::Rotulo(this, QStringLiteral("Solicitar ao(s) Colaborador(es)"), LstCoop), 1, 0, 1, 2);
    layout->addWidget(LstCoop, 2, 0, 1, 2);

    lvDocInfo = new TAutorizacaoDocList(
        {QStringLiteral("Documento"), QStringLiteral("Valor"), QStringLiteral("Informações Adicionais")}, true, this);
    layout->addWidget(lvDocInfo, 3, 0, 1, 2);

    mmInfo = new TKxMemo(this);
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    mmInfo->setMaximumHeight(60);
    layout->addWidget(manautorizacaosolic::Rotulo(this, QStringLiteral("Informações Adicionais"), mmInfo), 4, 0, 1, 2);
    layout->addWidget(mmInfo, 5, 0, 1, 2);

    Comentarios = new TKxMemo(this);
    Comentarios->setObjectName(QStringLiteral("Comentarios"));
    Comentarios->setMaximumHeight(60);
    layout->addWidget(manautorizacaosolic::Rotulo(this, QStringLiteral("Comentários:"), Comentarios), 6, 0);
    layout->addWidget(Comentarios, 7, 0);
    edTotal = TAutorizacaoTelas::EditLeitura(this, QStringLiteral("edTotal"), QStringLiteral("Valor Total Solicitado:"));
    edTotal->setAlignment(Qt::AlignRight);
    layout->addWidget(edTotal, 7, 1, Qt::AlignBottom);

    lvDocInfo->OnChange = [this](int row) { lvDocInfoChange(row); };
}

void TmanAutorizacaoSolic::Carrega()
{
    TCheckAutorizacao& checker = *m_checker;
    TAutorizacaoTelas::CarregaCabecalho(checker, Atividade, TipoDoc, Comentarios);
    lvDocInfo->clear();
    TAutorizacaoTelas::CarregaDocumentos(checker, lvDocInfo, QStringLiteral("-Documentos não foram informados!"));
    m_total = lvDocInfo->TotalMarcados();
    edTotal->setText(FormatMoney(m_total.ToDouble()));

    // The checker keeps to those who may use the activity and whose limit
    // covers every document; the requester is never among them.
    TListaNomeChave destinatarios;
    checker.Destinatarios(destinatarios);
    LstCoop->clear();
    for (const TNomeChave& destinatario : destinatarios) {
        LstCoop->AddItem(destinatario.Nome);
        LstCoop->item(LstCoop->count() - 1)->setData(manautorizacaosolic::KeyRole, destinatario.Key);
    }
    if (cbCooperadorDestino->count() > 0)
        cbCooperadorDestino->setCurrentIndex(0);
}

void TmanAutorizacaoSolic::lvDocInfoChange(int row)
{
    if (row < 0)
        return;
    mmInfo->setPlainText(lvDocInfo->InfoDoc(row));
    m_total = lvDocInfo->TotalMarcados();
    edTotal->setText(FormatMoney(m_total.ToDouble()));
}

void TmanAutorizacaoSolic::Guarda()
{
    m_checker->SetComentarios(Comentarios->toPlainText());
    for (int row = 0; row < lvDocInfo->Count(); ++row)
        if (!lvDocInfo->Checked(row))
            m_checker->RemoveDocumento(lvDocInfo->IdDoc(row));
}

QList<qint64> TmanAutorizacaoSolic::DestinatariosMarcados() const
{
    QList<qint64> keys;
    for (int i = 0; i < LstCoop->count(); ++i)
        if (LstCoop->Checked(i))
            keys.append(LstCoop->item(i)->data(manautorizacaosolic::KeyRole).toLongLong());
    return keys;
}

int TmanAutorizacaoSolic::Envia()
{
    return m_checker->EnviaParaDestinatarios(DestinatariosMarcados(), Comentarios->toPlainText());
}
