#pragma once

#include "grfrmpadraowizard.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Retorno NFS-e": the notes whose lote was sent and is still unanswered,
// marked and asked of the session company's city one by one; issued notes
// get their NFS-e number, code, date and XML, refused ones are reported and,
// for most cities, freed to be sent again.
class TFrmRetornoNFSeAbrasf final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRetornoNFSeAbrasf(QWidget* parent = nullptr);
    ~TFrmRetornoNFSeAbrasf() override;

    QWidget* TbsRetorno;
    TKxDbGrid* DbgNotas;
    QCheckBox* CkbTodos;
    QWidget* TbsProcesso;
    QPlainTextEdit* Memo;
    QPushButton* imprimirNFSe;

    int CodigoIbge() const { return m_ibge; }
    TKxDataSet* Notas() const { return m_notas; }
    void Log(const QString& linha);
    // A line in red.
    void LogErro(const QString& linha);

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CkbTodosClick();
    void TbsProcessoShow();
    void imprimirNFSeClick();

    int m_ibge = 0;
    TKxDataSet* m_notas;
    TKxDataSource* m_dsNotas;
};
