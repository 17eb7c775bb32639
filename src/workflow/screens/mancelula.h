#pragma once

#include "grfrmpadraowizard.h"

#include <QHash>
#include <QString>

class QPushButton;
class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDBMemo;
class TKxDbGrid;
class TKxLocateCode;
class TmanAtividade;

// The cell wizard: the cell's description, its users, its companies (with the
// cell's default note series and stock place in each) and its activity
// rights. Everything stays in the wizard's data sets until the last page is
// reached by moving forward; then it is written in one transaction. Cancelling
// discards every change, a new cell included.
//
//   TmanCelula::Executa(-1, "VENDAS");   // a new cell with that name
//   TmanCelula::Executa(key, nome);      // an existing one
class TmanCelula : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    // idCelula -1: a new cell named `nome`.
    TmanCelula(int idCelula, const QString& nome, QWidget* parent = nullptr);
    ~TmanCelula() override;

    // Opens the wizard modally; true when the cell was saved.
    static bool Executa(int idCelula, const QString& nome, QWidget* parent = nullptr);

    // The key of the cell being edited (the new key once drawn).
    int IdCelula() const { return m_idCelula; }
    bool Salvo() const { return m_salvo; }

    // Writes the cell, its users, its companies and its activity rights in one
    // transaction. Raises with the failure's message; nothing is written then.
    void Salva();
    // The "&Selecionar" buttons of the users and companies pages.
    void SelecionaCooperadores();
    void SelecionaEmpresas();

    // What the grids show for a key: the user's login or the company's name,
    // "Não localizado." when there is none.
    QString NomeCooperador(const QVariant& key) const;
    QString NomeEmpresa(const QVariant& key) const;

    // Companies are the clients and suppliers marked as companies when the
    // program's file name holds "CTB", else the company register.
    static bool ModoCTB();
    static QString SqlNomesEmpresas(bool ctb);
    static QString SqlSelecaoEmpresas(bool ctb);
    // Tests name the program; empty: the running program's file name.
    static QString NomePrograma;

    // --- the data the wizard keeps
    TKxDataSet* qCelula;
    TKxDataSet* qCelulaCooperador;
    TKxDataSet* qCelulaEmpresa;
    TKxDataSet* qAtividades;  // activities not removed, for the rights frame

    // --- pages
    QWidget* tsCelula;
    TKxDBMemo* Descricao;
    QWidget* tsCooperadores;
    TKxDbGrid* grdCooperadores = nullptr;
    QPushButton* btnSelCooperadores;
    QWidget* tsEmpresas;
    TKxDbGrid* grdEmpresas = nullptr;
    QPushButton* btnSelEmpresas;
    TKxLocateCode* FK_SERIENOTA;
    TKxLocateCode* Fk_LocalEstq;
    QWidget* tsAtividades;
    TmanAtividade* fraAtividades;
    QWidget* tsFim;

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Abre();
    void NovaCelula();
    void CarregaNomes();
    void RemoveLinha(TKxDbGrid* grid);

    int m_idCelula;
    QString m_nome;
    bool m_aberto = false;
    bool m_salvo = false;
    TKxDataSource* m_dsCelula;
    TKxDataSource* m_dsCooperadores;
    TKxDataSource* m_dsEmpresas;
    QHash<int, QString> m_nomesCooperador;  // key -> LOGIN
    QHash<int, QString> m_nomesEmpresa;     // key -> name
};
