#pragma once

#include "kxvalues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TRm;

// Material requisitions imported from a planning sheet: one requisition per
// run of lines with the same destination place (or, for purposes 4 and 7,
// the same observation), refused whole when the origin place cannot supply
// it, each saved in a transaction of its own and then released through the
// approval limits.
class TImportaRmExcelHandle final {
public:
    TImportaRmExcelHandle();
    ~TImportaRmExcelHandle();
    TImportaRmExcelHandle(const TImportaRmExcelHandle&) = delete;
    TImportaRmExcelHandle& operator=(const TImportaRmExcelHandle&) = delete;

    int Finalidade = 1;
    // One row per sheet line (Linha, FK_LOCALESTOQUEORIGEM, LocalOrigem,
    // FK_LOCALESTOQUEDESTINO, LocalDestino, FK_TIPOVEICULO, FK_TRANSP,
    // Fk_Produto, Qtde, Data, DataRM, Obs).
    TKxDataSet* DadosTemp() const { return m_dados.get(); }
    // Every progress and error line, in order.
    const QStringList& Log() const { return m_log; }
    // Told of each log line as it is added (the wizard's memo).
    std::function<void(const QString&)> OnLog;
    // Writes a saved requisition's insertion to the change log, forced; the
    // screen side installs it.
    std::function<void(TRm&)> GravaLog;

    // The purpose typed: its number, 1 when it is none.
    static int FinalidadeDe(const QString& texto);
    // Reads the sheet's lines (from row 2) into DadosTemp; the same file is
    // read once. Binds the data source when given.
    void CarregaPlanilha(const QString& arquivo, TKxDataSource* fonte = nullptr);
    bool Carregada(const QString& arquivo) const { return !m_arquivo.isEmpty() && m_arquivo == arquivo; }
    // Builds, checks, saves and releases the requisitions; once per load.
    void GeraRMs();
    bool Gerado() const { return m_gerado; }
    // The requisitions saved by the last GeraRMs.
    QList<qint64> Requisicoes() const { return m_chaves; }

    void IncluiItem(TRm& rm, const QString& produto, const QDate& data, const TKxDecimal& quantidade);
    bool SaldoInsuficiente(TRm& rm);
    void LiberaRMs(const QList<qint64>& chaves);
    QString DescricaoLocal(int local);

private:
    void Registra(const QString& linha);
    void Finaliza(TRm& rm, int primeiraLinha, int& contador);
    void CarregaLocais();

    std::unique_ptr<TKxDataSet> m_dados;
    QList<QPair<int, QString>> m_locais;
    bool m_locaisCarregados = false;
    QStringList m_log;
    QList<qint64> m_chaves;
    QString m_arquivo;
    bool m_gerado = false;
};
