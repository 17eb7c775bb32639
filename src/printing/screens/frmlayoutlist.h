#pragma once

#include "formpadraogeral.h"

class QPushButton;
class QWidget;
class TLookUpForm;

// "Layouts de Impressão": the stored print layouts, added, edited through the
// wizard, deleted, imported and exported ("lpr" files hold a layout's XML text).
class TFrmLayoutList final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLayoutList(QWidget* parent = nullptr);
    ~TFrmLayoutList() override;

    // The key of the list's current row, empty when none.
    QString ChaveSelecionada() const;
    TLookUpForm* Lista() const { return m_lista; }
    void AtualizaLista();

    // Handlers, also for tests.
    void Adicionar();
    void Editar();
    void Excluir();
    void Importar();
    void Exportar();

    QWidget* pnlLista;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnImportar;
    QPushButton* btnExportar;
    QPushButton* btnFechar;

protected:
    void FormShow() override;

private:
    QString PedeNome(const QString& inicial) const;
    void Executa(const std::function<void()>& action);

    TLookUpForm* m_lista;
};
