#pragma once

#include "grfrmpadraowizard.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TmanAutorizacaoDest;

// "Catalogar relatório": a report file of the report host becomes a stored
// report of a report group (a GRQUERY row naming the file, with its users and
// cells). Only a file inside the reports folder, or a name the report host
// builds, is accepted; it is kept relative to the folder.
class TFrmImportaRel final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmImportaRel(QWidget* parent = nullptr);

    // Edits the catalogued report of that key (modal).
    static void EditCataloguedReport(const QString& key);

    QWidget* TabSheet2;
    QWidget* TabSheet1;
    QRadioButton* rbCatalogar;
    QRadioButton* rbCriar;
    QRadioButton* rbEditar;
    QLineEdit* edArquivo;
    QPushButton* btnEditar;
    QComboBox* Fk_Grupo;
    QLineEdit* edNome;
    TmanAutorizacaoDest* Seguranca;

    QString Key() const { return m_key; }
    void SetKey(const QString& key);
    // The stored name of a file: relative to the reports folder, or the host's
    // own name as it stands; refused with the folder's message otherwise.
    static QString NomeArmazenado(const QString& file);
    // Writes the row and its grants in one transaction; its key.
    QString Salva();
    void CarregaGrupos();

protected:
    void PaginaExibida(QWidget* sheet) override;
    void btnFinishClick();

private:
    QString m_key;
    int m_wfid = 0;
};
