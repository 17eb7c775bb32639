#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QDateEdit;

// "Modificar Status": moves the cheques marked on the control screen, all of
// one state, to a state offered for it, with the date of the event.
class TFrmControleChequeTerceiroModificaStatus final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmControleChequeTerceiroModificaStatus(const QList<QPair<int, QString>>& status, const QList<qint64>& cheques,
                                             int statusAtual, QWidget* parent = nullptr);

    QComboBox* cbNovoStatus;
    QDateEdit* dataoperacao;

    // True once the change was written.
    bool Alterado() const { return m_alterado; }
    void btnFinishClick();

protected:
    void FormShow() override;

private:
    QList<qint64> m_cheques;
    bool m_alterado = false;
};
