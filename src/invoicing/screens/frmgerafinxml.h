#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Gerar Financeiro por XML de NF-e": the kind of title, the NF-e XML files
// and an optional appropriation; the second page imports the files one by
// one and shows the log, failures in red and counted at the end.
class TFrmGeraFinXML : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmGeraFinXML(QWidget* parent = nullptr);
    ~TFrmGeraFinXML() override;

    void SetArquivos(const QStringList& arquivos);
    QStringList Arquivos() const;
    void SetApropriacao(int apropriacao);

    QRadioButton* rbPagar;
    QRadioButton* rbReceber;
    QListWidget* lstArquivos;
    QPushButton* btnArquivos;
    TKxLocateCode* Fk_Aprop;
    QWidget* tsProcessando;
    QTextEdit* memLog;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void Processa();

    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
};
