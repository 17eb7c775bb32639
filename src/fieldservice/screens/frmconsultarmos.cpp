/*
 * A list dialog of the requisitions generated by one service order. It is built on
 * TManSelecaoLista with the order SQL that TManOSLocacao supplies, and the order key is bound as
 * PK_OS.
 */
#include "frmconsultarmos.h"

#include "manoslocacao.h"

#include <QPushButton>

TFrmConsultaRmOs::TFrmConsultaRmOs(qint64 os, QWidget* parent)
    : TManSelecaoLista(parent, QStringLiteral("Consulta RM's Geradas pela OS"), TManOSLocacao::SqlRequisicoesDaOS(),
                       {{QStringLiteral("PK_OS"), os}},
                       {QStringLiteral("Num. RM"), QStringLiteral("Solicitante"), QStringLiteral("Data")}, 0,
                       QStringLiteral("RM's geradas."))
{
    setObjectName(QStringLiteral("FrmConsultaRmOs"));
    btnCancelar->setText(QStringLiteral("&Fechar"));
}

// The dialog is modal and lives on the stack. Consulta returns once it closes, and nothing is read
// back from it.
void TFrmConsultaRmOs::Consulta(qint64 os, QWidget* parent)
{
    TFrmConsultaRmOs dialogo(os, parent);
    dialogo.exec();
}
