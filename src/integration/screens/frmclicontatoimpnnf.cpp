/*
 * Fits the shared layout-import screen to client contacts: reading fills Buffer through a
 * TCliContatoImpHandle, the error list pairs each client with its message, and Importa writes the
 * buffer in the given mode and returns the handle's counts. Each step uses a new handle, so only
 * Buffer carries rows between them.
 */
#include "frmclicontatoimpnnf.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmCliContatoImpNNF::TfrmCliContatoImpNNF(QWidget* parent)
    : TFrmImportacaoLayout(parent)
{
    setObjectName(QStringLiteral("frmCliContatoImpNNF"));
    setWindowTitle(QStringLiteral("Importação de Contatos de Clientes"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de Aquivo"));
    chkValidar->setText(QStringLiteral("Apenas Validar dados do arquivo"));
    m_tituloCodigo = QStringLiteral("Cliente");
    m_inicio->addStretch(1);
    m_final->addStretch(1);
}

TfrmCliContatoImpNNF::~TfrmCliContatoImpNNF() = default;

void TfrmCliContatoImpNNF::LeArquivo(const QString& arquivo, qint64 layout)
{
    TCliContatoImpHandle h;
    h.LeArquivoLayout(arquivo, layout, Buffer);
}

QVector<QPair<QString, QString>> TfrmCliContatoImpNNF::LinhasComErro() const
{
    QVector<QPair<QString, QString>> erros;
    // Only rows whose message is non-empty are listed, in buffer order.
    for (const TCliContatoImpLinha& l : Buffer.Linhas)
        if (!l.MENS_ERRO.isEmpty())
            erros.append({l.CLIENTE, l.MENS_ERRO});
    return erros;
}

TImportacaoContagem TfrmCliContatoImpNNF::Importa(const QString& modo)
{
    TCliContatoImpHandle h;
    h.Modo = modo;
    h.GravaContatos(Buffer);
    return h.Contagem;
}
