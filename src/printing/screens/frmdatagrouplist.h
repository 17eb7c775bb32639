#pragma once

#include "formpadraogeral.h"

class QPushButton;
class QWidget;
class TLookUpForm;

// "DataGroups": the stored data-set groups, added, edited, deleted, imported
// and exported ("dgr" files hold a group's XML text).
class TFrmDataGroupList final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmDataGroupList(QWidget* parent = nullptr);
    ~TFrmDataGroupList() override;

    // The name of the list's current row, empty when none.
    QString NomeSelecionado() const;
    TLookUpForm* Lista() const { return m_lista; }
    // Runs the search again.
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
    // The group editor on the group; on OK the group's row is written.
    void EditaGrupo(const QString& xml);
    void Executa(const std::function<void()>& action);

    TLookUpForm* m_lista;
};
