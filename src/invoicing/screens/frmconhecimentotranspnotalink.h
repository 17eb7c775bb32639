#pragma once

#include "grfrmpadraowizard.h"

#include <QHash>
#include <QVector>

#include <memory>

class QLineEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;
class TNotaEntrada;

// "Conhecimento de Transporte/Outros.": the notes whose goods a freight bill
// carried, typed one link at a time. Finishing writes the links and spreads
// the freight bill's value over the carried goods, inside the caller's
// transaction (the physical receipt's): a failure there undoes the receipt.
class TFrmConhecimentoTranspNotaLink final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmConhecimentoTranspNotaLink(TNotaEntrada* conhecimento, QWidget* parent = nullptr);
    ~TFrmConhecimentoTranspNotaLink() override;

    // The wizard, modal, on the freight bill; what it finished with is
    // written. The physical receipt's hook.
    static void Vincula(TNotaEntrada* conhecimento);

    TKxDataSet* Links() const { return m_links.get(); }
    bool Finalizado() const { return m_finalizado; }

    // The page's buttons.
    void btnInserirClick();
    void btnGravarClick();
    // The note chosen in the search, into the link being edited.
    void EscolheNota(qint64 nota);
    // The links into the database and the freight spread over their notes.
    void Aplica();

    QWidget* tsNotas;
    TKxDbGrid* dbgLinks;
    QLineEdit* edtNota;
    TLookUpForm* lkup;
    QPushButton* btnInserir;
    QPushButton* btnGravar;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaEdicao();
    QString NumeroNota(qint64 nota);

    TNotaEntrada* m_conhecimento;
    std::unique_ptr<TKxDataSet> m_links;
    TKxDataSource* m_dsLinks;
    QHash<qint64, QString> m_numeros;
    bool m_finalizado = false;
};
