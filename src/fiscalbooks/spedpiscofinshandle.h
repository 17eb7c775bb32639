#pragma once

#include "kxvalues.h"
#include "spedpiscofinsdao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class TRegistroEfd;
class TSpedPisCofinsEscritor;

// The EFD-Contribuições (PIS/COFINS) file of a period: the session company
// and every company whose matrix it is. Block 0 carries one 0140 per company
// with its participants, units, items and natures; blocks A, C and D the
// service notes, goods notes with the fiscal printers' days, and freight
// bills; block M the fixed assessment records. The handle lives for one run.
class TSpedPisCofinsHandle final {
public:
    TSpedPisCofinsHandle();
    ~TSpedPisCofinsHandle();
    TSpedPisCofinsHandle(const TSpedPisCofinsHandle&) = delete;
    TSpedPisCofinsHandle& operator=(const TSpedPisCofinsHandle&) = delete;

    // One statement's rows, with its columns by name (upper case).
    struct TTabela {
        QHash<QString, int> Colunas;
        QVector<QVector<QVariant>> Linhas;
        int Coluna(const char* nome) const;
        QVariant V(int linha, const char* nome) const { return Linhas[linha][Coluna(nome)]; }
    };

    QDate DataInicial;
    QDate DataFinal;
    int EmpresaSessao = 0;
    int RegimeApuracao = 0;  // 0, 1 or 2: the combo's item
    QString CstPisEcf;
    QString CstCofinsEcf;
    TKxDecimal AliqPisEcf;    // percent
    TKxDecimal AliqCofinsEcf;

    // Told of every statement the run reads (for measurements).
    std::function<void(const TSqlComando&)> AoConsultar;

    // The whole run; raises EKxError on a refusal or an error, and then no
    // file is left at the destination.
    void GeraArquivo(const QString& fileName, const QDate& dataFinal, const QDate& dataInicial);

    // Situation codes as the file takes them. A PIS or COFINS text that is
    // not an integer of the tables stops the run (EKxError).
    static QString CstPis(const QString& texto);
    static QString CstCofins(const QString& texto);
    static QString CstIcms(int codigo);   // empty when outside the tables
    static QString CstIpi(int codigo);    // "00" when outside the table
    // Removes every double space, every "|" and every CR LF.
    static QString LimpaTexto(const QString& texto);
    // COD_INC_TRIB of 0110 for the combo's item.
    static QString CodIncTrib(int regime);

private:
    TTabela Le(const TSqlComando& comando) const;
    void CarregaEmpresa(int empresa);
    QString E(const char* coluna) const;

    void PreencheRegistro0000();
    void PreencheRegistro0140();
    void PreencheParticipantes(TRegistroEfd& r0140);
    void PreencheUnidades(TRegistroEfd& r0140);
    void PreencheProdutos(TRegistroEfd& r0140);
    void PreencheNaturezas(TRegistroEfd& r0140);
    void GeraBlocoA();
    void PreencheNotasServico(TRegistroEfd& a010);
    void PreencheItensServico(TRegistroEfd& a100, int nota);
    void GeraBlocoC();
    void PreencheRegistroC100(TRegistroEfd& c010, const TTabela& notas, int linha);
    void PreencheItensNota(TRegistroEfd& c100, int nota, bool saida);
    void PreencheRegistroC400(TRegistroEfd& c010);
    void PreencheVendasEcf(TRegistroEfd& c405, const TTabela& vendas, bool pis);
    void GeraBlocoD();
    void PreencheRegistroD100(TRegistroEfd& d010, const TTabela& t, int linha);
    void GeraBlocoM();

    std::unique_ptr<TSpedPisCofinsEscritor> m_escritor;
    TSpedPisCofinsDao m_dao;
    TTabela m_empresa;
    TTabela m_unidades;
    TTabela m_produtos;
    TTabela m_naturezas;
};
