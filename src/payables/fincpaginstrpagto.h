#pragma once

#include "entidadecustom.h"
#include "finlib.h"
#include "kxvalues.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

class TKxFormatText;

// The payment instruction of a payable (one row of FINCPAGINSTRPAGTO): how the
// bank pays it and into which account. Which fields a modality requires comes
// from the supplier-payment layout's rules, not from code; only "31" (a third
// party's slip) and "02" (payment order cheque) are known here. The entity
// checks the current row of its validation data set, fills what the slip's
// line or the supplier register give, and leaves every refusal in the error
// list; it raises only database errors and a line or bar code that cannot be
// read at all.
class TfinCPagInstrPagto : public TEntidadeCustom {
public:
    TfinCPagInstrPagto() = default;

    // The layout whose rules decide the checks; may be unset.
    TKxFormatText* LayOut = nullptr;
    // The bank of the paying account, forced on modalities that ask for it.
    int BancoFixo = 0;
    // The payable's supplier (ALLCLIFOR key).
    qint64 Fornecedor = 0;

    // The title being paid, when the caller has it as a data set; the held
    // values below stand in when it has not.
    void SetDadosTitulo(TKxDataSet* dados) { m_dadosTitulo = dados; }
    TKxDataSet* DadosTitulo() const { return m_dadosTitulo; }
    QString InscricaoFornecedor;
    QString EnderecoFornecedor;
    QString CEPFornecedor;
    QString NomeFornecedor;
    QDate VencimentoTitulo;
    QDate DataLimiteDesconto;
    TKxDecimal ValorTitulo = TKxDecimal(0, 2);
    TKxDecimal DescontoTitulo = TKxDecimal(0, 2);

    QString GetInscricaoFornecedor() const;
    QString GetEnderecoFornecedor() const;
    QString GetCEPFornecedor() const;
    QDate GetVencimentoTitulo() const;
    QDate GetDataLimiteDesconto() const;
    TKxDecimal GetDescontoTitulo() const;

    // What was read from the row's bar code or line at the last decoding.
    const TCodBarrasInfo& CodBarrasInfo() const { return m_codBarrasInfo; }

    // The layout's rules for the row's modality; without a layout every rule
    // but the fixed bank applies.
    bool ExigeBancoFixo();
    bool ExigeBanco();
    bool ExigeAgencia();
    bool ExigeConta();
    bool ExigeInfoDoc();
    bool ExigeCodBarras();
    bool PagamentoTributos();
    bool PagamentoConsumo();

    // The DOC purposes of the row's DOC type ("code - text" lines) and their codes.
    QString ListaFinalidadesDoc();
    QString ChavesFinalidadesDoc();

    void DecodificaCodBarras();
    // Fills the columns the line, the fixed bank or the supplier give.
    void PreencheDados();
    // Fills the empty bank columns from the supplier register.
    void PreencheBancoFornecedor();

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    bool NaRegra(const QString& regra, bool semLayOut);
    TKxField* Campo(const char* nome);
    QString Texto(const char* nome);
    void ValidaCamposTitulo();

    QPointer<TKxDataSet> m_dadosTitulo;
    TCodBarrasInfo m_codBarrasInfo;
    QStringList m_finalidades;
};
