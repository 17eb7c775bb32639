#pragma once

#include "grfrmpadraowizard.h"

#include <QHash>
#include <QString>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// Chooses which kinds of approval limit the system enforces: a kind is
// enforced while it has a row in WFALCADAUSO. The rows stay in the wizard until
// its last page is reached by moving forward; then they are written in one
// transaction.
//
//   TmanAlcadaEmUso::Executa(direitos, parent);
class TmanAlcadaEmUso : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TmanAlcadaEmUso(QWidget* parent = nullptr);
    ~TmanAlcadaEmUso() override;

    // Opens the wizard modally with the cell manager's rights; true when saved.
    static bool Executa(const QString& direitos, QWidget* parent = nullptr);

    // Changing the kinds in use is an edit: without the edit right (character
    // 2) the list is only shown.
    void SetDireitos(const QString& direitos);
    bool PodeAlterar() const { return m_podeAlterar; }
    bool Salvo() const { return m_salvo; }

    // "&Selecionar": the kinds to enforce.
    void Seleciona();
    // Writes WFALCADAUSO in one transaction; raises with the failure's message.
    void Salva();
    // The kind's description, "Não localizado." for a key without a kind.
    QString NomeTipo(const QVariant& key) const;

    TKxDataSet* qAlcadaUso;
    TKxDataSet* qAlcadaTipo;
    TKxDbGrid* grdAlcadas = nullptr;
    QPushButton* btnSelecionar;
    QWidget* tsRegistrado;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RemoveLinha();

    TKxDataSource* m_dsAlcadaUso;
    QHash<int, QString> m_nomesTipo;
    bool m_podeAlterar = true;
    bool m_salvo = false;
};
