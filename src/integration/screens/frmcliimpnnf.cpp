/*
 * Fits the shared layout-import screen to clients: LeArquivo fills Buffer through a TCliImpHandle,
 * LinhasComErro pairs each client code with its message, and Importa writes the buffer with
 * GravaClientes in the given mode and returns the counts. Each step uses a new handle, and only
 * Buffer carries rows between them.
 */
#include "frmcliimpnnf.h"

#include "formlauncher.h"

#include <QPushButton>
#include <QVBoxLayout>

TfrmCliImpNNF::TfrmCliImpNNF(QWidget* parent)
    : TFrmImportacaoLayout(parent)
{
    setObjectName(QStringLiteral("frmCliImpNNF"));
    setWindowTitle(QStringLiteral("Importação de Clientes"));
    m_tituloCodigo = QStringLiteral("Código Cliente");
    m_inicio->addStretch(1);
    // The check button is parented to the import page and added left-aligned to m_final before its
    // stretch; each click opens TfrmConfImpCliNNF by class name.
    btnConferencia = new QPushButton(QStringLiteral("Conferência Importação Clientes"), tsImportacao);
    btnConferencia->setObjectName(QStringLiteral("btnConferencia"));
    m_final->addWidget(btnConferencia, 0, Qt::AlignLeft);
    m_final->addStretch(1);
    connect(btnConferencia, &QPushButton::clicked, this,
            [this] { AbreFormulario(QStringLiteral("TfrmConfImpCliNNF"), this); });
}

TfrmCliImpNNF::~TfrmCliImpNNF() = default;

void TfrmCliImpNNF::LeArquivo(const QString& arquivo, qint64 layout)
{
    TCliImpHandle h;
    h.LeArquivoLayout(arquivo, layout, Buffer);
}

QVector<QPair<QString, QString>> TfrmCliImpNNF::LinhasComErro() const
{
    QVector<QPair<QString, QString>> erros;
    for (const TCliImpLinha& l : Buffer.Linhas)
        if (!l.MENS_ERRO.isEmpty())
            erros.append({l.CODCLI, l.MENS_ERRO});
    return erros;
}

TImportacaoContagem TfrmCliImpNNF::Importa(const QString& modo)
{
    TCliImpHandle h;
    h.Modo = modo;
    h.GravaClientes(Buffer);
    return h.Contagem;
}
