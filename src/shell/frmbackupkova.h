#pragma once

#include "grfrmpadraowizard.h"

class QPlainTextEdit;
class QProgressBar;
class TKxConnection;

// "Kova Backup": the backup of the company database, run once per opening
// when the progress page is shown. The backup's own lines go into the memo,
// then where the file went, or what went wrong.
class TFrmBackupKova : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmBackupKova(QWidget* parent = nullptr);
    ~TFrmBackupKova() override;

    // Nil: the default connection.
    TKxConnection* Conexao = nullptr;
    // The day the file is named after; invalid: today.
    QDate DataBackup;

    QWidget* TbsProgresso;
    QPlainTextEdit* Memo1;
    QProgressBar* Gauge1;

    bool Executado() const { return m_executado; }
    bool Executando() const { return m_executando; }

    // The backup, with its lines into the memo; a failure is written there too.
    void ExecutaBackup();

protected:
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Linha(const QString& texto);

    bool m_executado = false;
    bool m_executando = false;
};
