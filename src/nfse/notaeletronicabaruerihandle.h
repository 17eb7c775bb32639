#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxFormatText;

// Barueri's remittance file ("PMB002") of the service notes picked for a
// period and series, and the city's return. The file and the recording stand
// together: the selected notes are checked before anything is written, the
// file is written under a temporary name, the notes are recorded in one
// transaction, and the file takes its name just before the commit (removed
// again when the commit fails).
class TNotaEletronicaBarueriHandle final {
public:
    TNotaEletronicaBarueriHandle();
    ~TNotaEletronicaBarueriHandle();
    TNotaEletronicaBarueriHandle(const TNotaEletronicaBarueriHandle&) = delete;
    TNotaEletronicaBarueriHandle& operator=(const TNotaEletronicaBarueriHandle&) = delete;

    QString NomeArquivo;
    QDate DataInicial;
    QDate DataFinal;
    QString Serie;
    // Keys of the notes to write, joined by ",".
    QString NotasSelecionadas;

    // One row per note handled by the last generation (Pk_Nota, Numero, Erro, Cliente).
    TKxDataSet* Resultado() const { return m_resultado.get(); }
    // The period's notes, after ListaNotas.
    TKxDataSet* Notas() const { return m_notas.get(); }
    TKxFormatText* Layout() const { return m_layout.get(); }

    int LinhasGravadas = 0;
    qint64 TotalServicos = 0;   // ten-thousandths
    qint64 TotalRetencoes = 0;  // ten-thousandths

    // The date of the remittance id; the server's date when invalid.
    QDate DataRemessa;

    void ListaNotas();
    // Writes the file and records the notes written. A refusal (text starting
    // with "-") leaves no file under the name and nothing recorded.
    void GerarArquivo();

    void DefineLayout();
    void GeraRegistro01(int sufixoRemessa);
    void GeraRegistro02(const QList<int>& notas);
    void GeraRegistro03(int pedidoNota);
    void GeraRegistro09();
    void GetMensagens(int pedidoNota, QString& texto) const;
    qint64 GetTotalRetencoes(int pedidoNota) const;  // ten-thousandths
    void GravaNotaEletronica(int pedidoNota);

    // The suffix of the next remittance id of the session company (1 to 99,
    // then 1 again), taken under the counter row's lock in the open transaction.
    static int ProximoSufixoRemessa();

    // --- the return
    // The "2" lines of the return file, one row each (NFE, EMISSAO, HORAEMI,
    // CODVERIF, Serie, RPS, Cliente).
    TKxDataSet* LeArquivoRetorno(const QString& arquivo);
    TKxDataSet* Retorno() const { return m_retorno.get(); }
    // Stores every row of the list in one transaction; answers the rows stored.
    int GravaRetorno(TKxDataSet* lista);

    static const QString MsgJaEnviada;
    static const QString MsgSucesso;
    static const QString MsgDoisCodigos;
    static const QString MsgSemNotas;

private:
    void AdicionaResultado(int pk, const QString& numero, const QString& erro, const QString& cliente);

    std::unique_ptr<TKxDataSet> m_resultado;
    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxDataSet> m_retorno;
    std::unique_ptr<TKxFormatText> m_layout;
};
