/* Rows that come with every new database, besides the tables of
   municipalities, countries, CFOP and FUNCOES loaded from rows/. */

/* The administrators' group: a super group, with every right. */
INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (1, 'ADMINISTRADORES', 'S');

/* The sample company of a fresh database, in the test environment. */
INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, FANTASIA_EMP, END_EMP, NUMERO_EMP, BAI_EMP, CID_EMP, CEP_EMP, EST_EMP,
                     INSC_EMP, TEL_EMP, TIPO_EMP, CNPJ_EMP, PERFIL_EFD, CODIGO_MUNICIPIO, TIPO_ATIVIDADE_EFD,
                     MOSTRAR_SITCLI_PREVENDA, CADASTRAR_CLIENTE_SEM_CPF, TIPO_CARGA_BALANCA, VERSAO_EFD)
VALUES (1, 'EMPRESA TESTE', 'EMPRESA TESTE', 'RUA TESTE', '1', 'CENTRO', 'São Paulo', '01001-000', 'SP',
        'ISENTO', '1100000000', 0, '11222333000181', 'C', '3550308', 1, 'S', 'S', 0, 0);

INSERT INTO PARAMETROS (COD_EMP, CAMINHO_LOGOMARCA_DANFE) VALUES (1, '');

INSERT INTO PARAMETROS_CTE (COD_EMP, SERIE, NUMERO_INICIAL, IMPRESSAO, TIPO_EMISSAO, AMBIENTE, SALVAR_LOGS,
                            MDFE_SERIE, MDFE_NUMERO, MDFE_HAMBIENTE, MDFE_IMP, CTEOS_SERIE, CTEOS_NUMERO,
                            UTILIZA_SEGURO)
VALUES (1, 1, 0, 'R', 0, 1, 'S', 1, 0, 1, 'R', 1, 0, 'N');

COMMIT;
