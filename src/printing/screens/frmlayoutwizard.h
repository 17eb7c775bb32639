#pragma once

#include "grfrmpadraowizard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TXMLLayout;

// The layout wizard: the layout's name, its data-set group (edited on the
// group list) and the layout editor; Finalizar ends it with OK.
class TFrmLayoutWizard final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmLayoutWizard(QWidget* parent = nullptr);

    // The layout the wizard works on (not owned).
    void SetLayout(TXMLLayout* layout);
    TXMLLayout* Layout() const { return m_layout; }
    // The stored group names, the layout's group chosen.
    void PreencheGrupos();

    // Handlers, also for tests.
    void EditarGrupos();
    void EditarLayout();

    QWidget* tsNome;
    QLineEdit* edNome;
    QWidget* tsDataSource;
    QComboBox* cbDataSource;
    QPushButton* btnEditarGrupos;
    QWidget* tsLayoutEdit;
    QPushButton* btnEditarLayout;
    QWidget* tsFinalizar;

private:
    QWidget* Pagina(const QString& name, const QString& caption, const QString& text);
    void Executa(const std::function<void()>& action);

    TXMLLayout* m_layout = nullptr;
    bool m_preenchendo = false;
};
